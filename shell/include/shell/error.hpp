// shell/error.hpp: the error value of every fallible shell operation.
#pragma once

#include <expected>
#include <string>

namespace shell {

struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error{std::move(message)}); }

}  // namespace shell
