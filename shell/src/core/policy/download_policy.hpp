// Which downloads a window's pages may start, when the user is asked first, and how much of the disk
// a download may take: the platform-neutral decisions. The backend reads from its engine who started
// a download and carries out the answers. Not for: file names (download_names.hpp), writing files or
// showing anything (the backend does those).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// The origin of the document that started a download whose request is `request_url`, as the request
// shows it: the origin of its Referer (the engine sets it from the starting document; a page can
// drop it but not forge another origin), else for a blob: address the blob's own origin (only its
// maker can have made it). Empty when it cannot be told: a data: address, a request without a Referer.
std::string download_initiator(std::string_view request_url, std::string_view referer);

struct DownloadStart {
  std::string_view initiator_origin;  // download_initiator(); empty when unknown
  std::string_view top_document;      // the address of the document the window's top frame shows
  bool user_gesture = false;          // the engine says a user's press or key started the navigation
};

// A download goes on when a user's gesture in the frame that started it did, or when the window's top
// document is of the home or local origin and a document of that same origin started it. Anything
// else (a foreign frame on its own, a start that cannot be told) does not.
bool may_download(const NavigationRules& rules, const DownloadStart& start);

enum class BurstVerdict {
  save,    // go on
  ask,     // go on writing, but ask the user now whether this document may save several files
  wait,    // go on writing; the question about this document is open: its answer decides
  cancel,  // the user said no to this document's downloads
};

// Whom a download is counted against for the question about several files.
struct BurstDocument {
  std::string key;     // one per group of downloads counted together
  std::string origin;  // the origin that started it, as far as it is known for certain; else empty
};

// A download started while the window's top frame shows its document number `top_serial` (at
// `top_document`). When the Referer says a document of the top document's own origin, and that is
// one of the window's own origins, started it, it counts against that document; every other download
// of that top document (another origin's frame, a start that does not tell its origin) counts in one
// group of its own: a frame cannot split its burst by dropping the Referer of half of it, and nothing
// that cannot be told is counted or named as the window's own.
BurstDocument burst_document(const NavigationRules& rules, std::uint64_t top_serial,
                             std::string_view initiator_origin, std::string_view top_document);

// Who the question about several files names: the origins in `origins` (an empty one stands for
// downloads that did not tell theirs), as one phrase: "https://a.example",
// "https://a.example and a document that does not say its origin".
std::string burst_question_names(const std::set<std::string>& origins);

// Downloads counted per group (any key that names one). The third within kWindowMs asks the user,
// once per group; while the question is open the group's downloads wait for it; after a no, its
// downloads are cancelled, after a yes none is asked about again. An answer covers the origins the
// question named: a download of the group from another origin is counted afresh, and asks again.
class DownloadBursts {
 public:
  static constexpr int kAskAt = 3;
  static constexpr std::int64_t kWindowMs = 10'000;
  static constexpr std::size_t kKeptDocuments = 64;
  static constexpr std::size_t kOriginsNamed = 8;

  BurstVerdict note(const std::string& document, std::int64_t now_ms) { return note(document, "", now_ms); }
  // `origin`: what started the download (burst_document()), empty when unknown.
  BurstVerdict note(const std::string& document, const std::string& origin, std::int64_t now_ms);
  // The user's answer to the question about `document`.
  void answer(const std::string& document, bool allowed);
  // The origins the question about `document` names: those of the downloads that led to it and of
  // those that joined it while open (at most kOriginsNamed).
  [[nodiscard]] std::set<std::string> origins(const std::string& document) const;
  // Whether the user's yes about `document` covers a download of `origin` (one the question named).
  [[nodiscard]] bool allows(const std::string& document, const std::string& origin) const;

 private:
  enum class State { counting, asking, allowed, refused };
  struct Document {
    State state = State::counting;
    std::deque<std::pair<std::int64_t, std::string>> recent;  // start times and origins within the window
    std::int64_t last_ms = 0;
    std::set<std::string> origins;  // those the question names, and its answer covers
  };
  void forget_oldest();

  std::map<std::string, Document> documents_;
};

// The free space a download always leaves on the disk it writes to.
inline constexpr std::uint64_t kDiskReserveBytes = std::uint64_t{1} << 30;
// What may still be on its way to the disk when its free space is measured, kept on top of the
// reserve: at least this, and at least what the download brings in kSlackSeconds at its rate (the
// engine writes while the program's loop may be busy; a fast transfer needs the larger margin).
inline constexpr std::uint64_t kDiskSlackBytes = std::uint64_t{32} << 20;
inline constexpr std::uint64_t kSlackSeconds = 2;

// Whether a download may go on with `free_bytes` free on its disk, `still_to_come` bytes announced
// and not yet received (0 when the length is unknown) and arriving at `bytes_per_second` (0 when not
// yet known): not when the reserve would be reached.
bool leaves_disk_reserve(std::uint64_t free_bytes, std::uint64_t still_to_come,
                         std::uint64_t bytes_per_second = 0);

}  // namespace shell::detail
