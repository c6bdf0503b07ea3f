/*
 * Finds which origin started a download, decides whether it may start, groups downloads by
 * document to catch bursts, and checks the disk space they leave. The key from burst_document
 * selects a record in DownloadBursts, which moves from counting to asking and, through answer, to
 * allowed or refused. An answer holds only for the origins gathered while the question was open;
 * another origin sends the record back to counting.
 */
#include "core/policy/download_policy.hpp"

#include <algorithm>
#include <vector>

#include "weburl/url.hpp"

namespace shell::detail {
namespace {

// The origin of `text` as downloads compare them: its origin when that is a tuple; for an address of
// another scheme with a host (the shell's own local origin, say), that scheme and host; empty otherwise
// (not a URL, data:, opaque).
std::string origin_of(std::string_view text) {
  auto url = weburl::parse(text);
  if (!url) return {};
  std::string origin = url->origin();
  if (origin != "null") return origin;
  // Without a host, or for a blob: URL with an opaque origin, there is nothing to compare by.
  if (url->scheme() == "blob" || url->hostname().empty()) return {};
  origin = url->scheme() + "://" + url->hostname();
  if (!url->port().empty()) origin += ":" + url->port();
  return origin;
}

}  // namespace

std::string download_initiator(std::string_view request_url, std::string_view referer) {
  // A referer settles it even when it has no usable origin: the result is then empty, and the
  // blob: address is not tried.
  if (!referer.empty()) return origin_of(referer);
  if (request_url.starts_with("blob:")) return origin_of(request_url);
  return {};
}

bool may_download(const NavigationRules& rules, const DownloadStart& start) {
  if (start.user_gesture) return true;
  // The empty test must come before the comparison below: origin_of also gives an empty string for
  // a top document without a usable origin, and two empty strings would match.
  if (start.initiator_origin.empty() || !is_home_or_local(rules, start.top_document)) return false;
  return is_home_or_local(rules, start.initiator_origin) &&
         origin_of(start.top_document) == start.initiator_origin;
}

BurstDocument burst_document(const NavigationRules& rules, std::uint64_t top_serial,
                             std::string_view initiator_origin, std::string_view top_document) {
  const std::string serial = std::to_string(top_serial);
  if (!initiator_origin.empty() && is_home_or_local(rules, top_document) &&
      origin_of(top_document) == initiator_origin) {
    // Keys cannot collide: an origin here contains "://" and so never equals "others". The serial
    // keeps the counts and answers of an earlier top document from carrying over.
    return {serial + " " + std::string(initiator_origin), std::string(initiator_origin)};
  }
  return {serial + " others", std::string(initiator_origin)};
}

std::string burst_question_names(const std::set<std::string>& origins) {
  std::vector<std::string> names;
  for (const std::string& origin : origins) {
    if (!origin.empty()) names.push_back(origin);
  }
  // The loop above skipped the empty origin; it is named here, after the others. An empty set
  // reads the same way.
  if (origins.empty() || origins.contains("")) names.emplace_back("a document that does not say its origin");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  if (!text.empty() && text.front() == 'a') text.front() = 'A';
  return text;
}

BurstVerdict DownloadBursts::note(const std::string& document, const std::string& origin,
                                  std::int64_t now_ms) {
  auto found = documents_.find(document);
  if (found == documents_.end()) {
    // Makes room before the new record goes in, so that forget_oldest cannot pick the one about to
    // be used.
    if (documents_.size() >= kKeptDocuments) forget_oldest();
    found = documents_.emplace(document, Document{}).first;
  }
  Document& doc = found->second;
  doc.last_ms = now_ms;
  const bool named = doc.origins.contains(origin);
  if ((doc.state == State::allowed || doc.state == State::refused) && !named) {
    // The answer was not about this origin: its downloads are counted afresh.
    doc.state = State::counting;
    doc.recent.clear();
    doc.origins.clear();
  }
  switch (doc.state) {
    case State::allowed:
      return BurstVerdict::save;
    case State::refused:
      return BurstVerdict::cancel;
    case State::asking:
      // A new origin joins the open question (the backend shows it); past kOriginsNamed, one the
      // question cannot name is not saved.
      if (!named && doc.origins.size() < kOriginsNamed) doc.origins.insert(origin);
      // Looks again after the insert above: an origin that found room waits with the rest, while
      // one that found none is cancelled.
      return doc.origins.contains(origin) ? BurstVerdict::wait : BurstVerdict::cancel;
    case State::counting:
      break;
  }
  while (!doc.recent.empty() && now_ms - doc.recent.front().first >= kWindowMs) doc.recent.pop_front();
  doc.recent.emplace_back(now_ms, origin);
  // The current download is already in `recent`, so the one that brings the count to kAskAt within
  // kWindowMs raises the question; those before it were saved.
  if (doc.recent.size() < static_cast<std::size_t>(kAskAt)) return BurstVerdict::save;
  doc.state = State::asking;
  doc.origins.clear();
  // Runs from the oldest entry, and the set drops repeats, so the earliest kOriginsNamed distinct
  // origins are the ones named.
  for (const auto& entry : doc.recent) {
    if (doc.origins.size() < kOriginsNamed) doc.origins.insert(entry.second);
  }
  doc.recent.clear();
  return BurstVerdict::ask;
}

void DownloadBursts::answer(const std::string& document, bool allowed) {
  auto found = documents_.find(document);
  // Only an open question takes an answer; a second one for the same question changes nothing.
  if (found == documents_.end() || found->second.state != State::asking) return;
  found->second.state = allowed ? State::allowed : State::refused;
}

std::set<std::string> DownloadBursts::origins(const std::string& document) const {
  auto found = documents_.find(document);
  return found != documents_.end() ? found->second.origins : std::set<std::string>{};
}

// Needs both the allowed state and the origin among those asked about; unlike note, it changes no
// record.
bool DownloadBursts::allows(const std::string& document, const std::string& origin) const {
  auto found = documents_.find(document);
  return found != documents_.end() && found->second.state == State::allowed &&
         found->second.origins.contains(origin);
}

void DownloadBursts::forget_oldest() {
  // An open question is never forgotten: its answer is still to come.
  auto oldest = documents_.end();
  for (auto it = documents_.begin(); it != documents_.end(); ++it) {
    if (it->second.state == State::asking) continue;
    if (oldest == documents_.end() || it->second.last_ms < oldest->second.last_ms) oldest = it;
  }
  // When every record has an open question, nothing is erased and the map grows past
  // kKeptDocuments.
  if (oldest != documents_.end()) documents_.erase(oldest);
}

bool leaves_disk_reserve(std::uint64_t free_bytes, std::uint64_t still_to_come,
                         std::uint64_t bytes_per_second) {
  // Stops at UINT64_MAX instead of wrapping, since a wrapped product would turn a very fast
  // download into a small slack.
  const std::uint64_t in_flight =
      bytes_per_second > UINT64_MAX / kSlackSeconds ? UINT64_MAX : bytes_per_second * kSlackSeconds;
  const std::uint64_t slack = std::max(kDiskSlackBytes, in_flight);
  if (slack > UINT64_MAX - kDiskReserveBytes) return false;
  const std::uint64_t keep = kDiskReserveBytes + slack;
  // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
  // overflow. An exact fit passes: with keep at 600 and 1000 free, 400 still to come is accepted
  // and 401 is not.
  return free_bytes >= keep && free_bytes - keep >= still_to_come;
}

}  // namespace shell::detail
