// Which downloads a window's pages may start, when the user is asked first, and how much of the disk
// a download may take: the platform-neutral decisions. The backend reads from its engine who started
// a download and carries out the answers. Not for: file names (download_names.hpp), writing files or
// showing anything (the backend does those).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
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

// Downloads counted per document (any key that names one document). The third within kWindowMs
// asks the user, once per document; while the question is open the document's downloads wait for
// it; after a no, all of its downloads are cancelled, after a yes none is asked about again.
class DownloadBursts {
 public:
  static constexpr int kAskAt = 3;
  static constexpr std::int64_t kWindowMs = 10'000;
  static constexpr std::size_t kKeptDocuments = 64;

  BurstVerdict note(const std::string& document, std::int64_t now_ms);
  // The user's answer to the question about `document`.
  void answer(const std::string& document, bool allowed);

 private:
  enum class State { counting, asking, allowed, refused };
  struct Document {
    State state = State::counting;
    std::deque<std::int64_t> recent;  // start times within the window
    std::int64_t last_ms = 0;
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
