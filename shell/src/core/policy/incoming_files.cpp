/*
 * Sorts the files offered to a window into those the page gets and those it does not, words the
 * notice about the latter, and picks the type and name of a pasted image. The refusals refer to
 * files by index, so refusal_notice needs the same list that decide_incoming_files was given. The
 * functions keep no state between calls; the limits hold for one call's files together.
 */
#include "core/policy/incoming_files.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace shell::detail {
namespace {

struct ImageType {
  std::string_view type;
  std::string_view name;
};
// The order is the preference: pasted_image_type takes the first entry offered, whatever order the
// clipboard lists its types in.
constexpr std::array<ImageType, 4> kImageTypes{{
    {"image/png", "image.png"},
    {"image/jpeg", "image.jpg"},
    {"image/gif", "image.gif"},
    {"image/webp", "image.webp"},
}};

std::string reason_text(FileRefusal refusal) {
  switch (refusal) {
    case FileRefusal::directory:
      return "a folder cannot be added";
    case FileRefusal::not_a_file:
      return "not a regular file";
    case FileRefusal::unreadable:
      return "cannot be read";
    case FileRefusal::too_large:
      return "larger than " + std::to_string(kMaxIncomingFileBytes >> 20) + " MiB";
    case FileRefusal::too_much:
      return "over the limit of " + std::to_string(kMaxIncomingFiles) + " files or " +
             std::to_string(kMaxIncomingTotalBytes >> 20) + " MiB at once";
  }
  return "";
}

}  // namespace

bool may_receive_files(const NavigationRules& rules, std::string_view top_document_url) {
  return is_home(rules, top_document_url);
}

IncomingFiles decide_incoming_files(std::span<const IncomingFile> files) {
  IncomingFiles decision;
  std::uint64_t total = 0;
  bool full = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const IncomingFile& file = files[i];
    switch (file.kind) {
      case FileKind::directory:
        decision.refused.emplace_back(i, FileRefusal::directory);
        continue;
      case FileKind::other:
        decision.refused.emplace_back(i, FileRefusal::not_a_file);
        continue;
      case FileKind::unreadable:
        decision.refused.emplace_back(i, FileRefusal::unreadable);
        continue;
      case FileKind::regular:
        break;
    }
    // An oversized file is refused without setting `full` or adding to `total`, so later files may
    // still go in.
    if (file.size > kMaxIncomingFileBytes) {
      decision.refused.emplace_back(i, FileRefusal::too_large);
      continue;
    }
    // Once one file does not fit, none after it goes in either: the page gets a prefix of what the
    // user chose, never a selection with holes in it.
    full =
        full || decision.accepted.size() == kMaxIncomingFiles || file.size > kMaxIncomingTotalBytes - total;
    if (full) {
      decision.refused.emplace_back(i, FileRefusal::too_much);
      continue;
    }
    // `total` never passes its limit, so the subtraction above cannot wrap. After two files of 100
    // MiB, 56 MiB are left: a third of 60 MiB sets `full`, and even a 1 MiB file after it is
    // refused.
    total += file.size;
    decision.accepted.push_back(i);
  }
  return decision;
}

std::optional<FileNotice> refusal_notice(std::span<const IncomingFile> files,
                                         std::span<const std::pair<std::size_t, FileRefusal>> refused) {
  if (refused.empty()) return std::nullopt;
  FileNotice notice;
  notice.summary =
      refused.size() == 1 ? "A file was not added" : std::to_string(refused.size()) + " files were not added";
  constexpr std::size_t kShown = 5;
  for (std::size_t i = 0; i < refused.size() && i < kShown; ++i) {
    const auto& [index, reason] = refused[i];
    // An index outside `files` gives an empty name, shown as "(no name)"; the reference keeps the
    // conditional's temporary string alive.
    const std::string& name = index < files.size() ? files[index].name : std::string();
    if (!notice.body.empty()) notice.body += '\n';
    notice.body += (name.empty() ? std::string("(no name)") : name) + ": " + reason_text(reason);
  }
  // Seven refusals give five lines and then "and 2 more".
  if (refused.size() > kShown) notice.body += "\nand " + std::to_string(refused.size() - kShown) + " more";
  return notice;
}

std::string pasted_image_type(std::span<const std::string> offered) {
  constexpr std::array<std::string_view, 5> kText{"text/plain", "text/plain;charset=utf-8", "UTF8_STRING",
                                                  "STRING", "TEXT"};
  // Text is looked for first, so an offer of both image/png and text/plain returns empty. Types
  // match exactly, including case.
  for (std::string_view text : kText) {
    if (std::find(offered.begin(), offered.end(), text) != offered.end()) return {};
  }
  for (const ImageType& image : kImageTypes) {
    if (std::find(offered.begin(), offered.end(), image.type) != offered.end())
      return std::string(image.type);
  }
  return {};
}

std::string pasted_image_name(std::string_view type) {
  for (const ImageType& image : kImageTypes) {
    if (image.type == type) return std::string(image.name);
  }
  // A type outside the table gets a name without an extension.
  return "image";
}

}  // namespace shell::detail
