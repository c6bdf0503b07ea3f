// Intake of one message that page script sent to native code, before anything else looks at it.
//
// The bridge's transport sends a flat JSON object whose members are strings (and, on some
// backends, an integer call id): "cmd", "key", "payload" (the call's arguments as JSON text, inside
// a string), optionally "url" (the document's own address, as the transport read it) and "id".
// Everything here is linear in the message and never recurses on it: a hostile page chooses the
// text. Not for: admission (see admission.hpp) or answering (the caller does that).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

// A message larger than this, or whose arguments nest deeper than kMaxPayloadDepth, is refused.
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
inline constexpr std::size_t kMaxPayloadDepth = 63;  // the message object itself is the 64th level

struct PageMessage {
  std::string command;
  std::string payload = "{}";      // JSON text whose depth is at most kMaxPayloadDepth
  std::optional<std::string> url;  // the document address the transport reported, if any
  std::optional<std::int64_t> id;  // the transport's call id, if any
};

struct Intake {
  enum class Kind {
    call,    // keyed and well-formed: judge it
    reject,  // keyed but over a limit or malformed: answer with `reason`
    drop,    // no valid key (or not even a readable message): never answer
  };
  Kind kind = Kind::drop;
  PageMessage message;  // for drop: whatever could be read (command, id), for the log line
  std::string reason;
};

// Whether `given` is `expected`, in time that depends only on the lengths; an empty `expected`
// matches nothing.
bool same_key(std::string_view given, std::string_view expected);

// Reads one message. The key is compared in constant time before anything else is judged.
Intake read_page_message(std::string_view text, std::string_view call_key);

// The transport's call id of a message, if it is a message of the transport's shape and has one:
// what a backend needs to address a reply.
std::optional<std::int64_t> read_call_id(std::string_view text);

// Whether `text` is one JSON value nested at most `max_depth` levels deep (scalars are depth 0).
// Iterative; says nothing about other syntax errors.
bool json_depth_at_most(std::string_view text, std::size_t max_depth);

// The command name for a log line: control characters, '\\' and non-ASCII as \xNN, cut to 64 bytes
// of the name (with "..." when cut).
std::string escape_for_log(std::string_view name);

}  // namespace shell::detail
