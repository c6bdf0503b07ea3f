// The shell's built-in command groups: window, webview, app, path, event, and the bridge's own
// channel fetch. Image, menu, tray and resources have no handlers in this shell: their commands are
// not found. Every argument is checked; a bad one is rejected with a message, never trusted.
#include "core/runtime/builtin_groups.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include "core/policy/app_badge_args.hpp"
#include "core/runtime/admission.hpp"
#include "core/runtime/path_text.hpp"
#include "core/runtime/runtime.hpp"
#include "platform/directories.hpp"

namespace shell::detail {

namespace {

using Json = nlohmann::json;

// The shell's own version, reported by the app group.
constexpr std::string_view kShellVersion = "0.1.0";

Json parse_args(const Invoke& invoke) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object. Bad
  // JSON and a payload such as [1] therefore both become {}, and the page hears about the argument
  // that is missing rather than about a parse error.
  Json args = Json::parse(invoke.payload(), nullptr, /*allow_exceptions=*/false);
  return args.is_object() ? args : Json::object();
}

// Text that is not valid UTF-8 (a path of the system's, say) goes to the page with the replacement
// character in place of the bad bytes; the library would otherwise throw.
void resolve_json(const Invoke& invoke, const Json& value) {
  invoke.reply().resolve(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Result<std::string> string_arg(const Json& args, const char* name) {
  auto it = args.find(name);
  // A missing argument and one of the wrong type, null included, get the same message. The end
  // check must come first, because the iterator may not be read when nothing was found.
  if (it == args.end() || !it->is_string())
    return fail(std::string("argument `") + name + "` must be a string");
  return it->get<std::string>();
}

Result<double> number_arg(const Json& args, const char* name) {
  auto it = args.find(name);
  // Whole numbers and fractions both pass and come back as double, so 10 and 10.5 are treated
  // alike. A number written as text, "10", is refused.
  if (it == args.end() || !it->is_number())
    return fail(std::string("argument `") + name + "` must be a number");
  return it->get<double>();
}

// The window a window command acts on: the one named by a `label` argument, or the caller's.
Result<std::shared_ptr<WindowState>> target_window(Runtime& runtime, const Invoke& invoke, const Json& args) {
  // A null label counts as no label and selects the caller's window. A label that is given but
  // unknown is an error: it does not fall back to the caller, which would make the command act on
  // the wrong window.
  if (auto it = args.find("label"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return fail("argument `label` must be a string");
    auto window = runtime.find_window(it->get<std::string>());
    if (!window) return fail("window `" + it->get<std::string>() + "` not found");
    return window;
  }
  auto window = invoke.window();
  if (!window) return std::unexpected(window.error());
  return window->state();
}

Json size_json(unsigned width, unsigned height) {
  return {{"width", width}, {"height", height}};
}
Json position_json(int x, int y) {
  return {{"x", x}, {"y", y}};
}
Json monitor_json(const platform::MonitorInfo& m) {
  return {{"name", m.name},
          {"position", position_json(m.x, m.y)},
          {"size", size_json(m.width, m.height)},
          {"scaleFactor", m.scale_factor}};
}

// Returns true once the call has been answered, by a result or by a rejection. False means the
// name is not one of this group's and no reply has been sent. Each path must keep to this, or the
// page's call is answered twice or not at all.
bool window_group(Runtime& runtime, std::string_view command, Invoke& invoke) {
  const Json args = parse_args(invoke);
  auto reject = [&](const Error& e) { invoke.reply().reject(e.message); };

  // Answered before a target is looked up, since the list concerns no single window. A wrong label
  // argument does not matter here.
  if (command == "get_all_windows") {
    Json labels = Json::array();
    for (const Window& w : runtime.windows()) labels.push_back(w.label());
    resolve_json(invoke, labels);
    return true;
  }

  using Action = Result<> (Window::*)() const;
  // These tables are built on the first call and shared by later ones. Their keys are views of
  // string literals, which live as long as the program; a key made from a temporary string would
  // dangle.
  static const std::map<std::string_view, Action, std::less<>> kActions = {
      {"close", &Window::close},
      {"minimize", &Window::minimize},
      {"start_dragging", &Window::start_dragging},
  };
  // Maps a command to the snapshot field that answers it, so one lookup near the end of the
  // function serves all the yes-or-no questions. A new flag needs only a row here.
  static const std::map<std::string_view, bool platform::WindowSnapshot::*, std::less<>> kFlags = {
      {"is_maximized", &platform::WindowSnapshot::maximized},
      {"is_minimized", &platform::WindowSnapshot::minimized},
      {"is_fullscreen", &platform::WindowSnapshot::fullscreen},
      {"is_focused", &platform::WindowSnapshot::focused},
      {"is_decorated", &platform::WindowSnapshot::decorated},
      {"is_resizable", &platform::WindowSnapshot::resizable},
      {"is_visible", &platform::WindowSnapshot::visible},
      {"is_enabled", &platform::WindowSnapshot::enabled},
      {"is_maximizable", &platform::WindowSnapshot::maximizable},
      {"is_minimizable", &platform::WindowSnapshot::minimizable},
      {"is_closable", &platform::WindowSnapshot::closable},
      {"is_always_on_top", &platform::WindowSnapshot::always_on_top},
  };
  // Each name here also needs its own branch in the chain at the end of the function. Without one
  // the command would count as known, match nothing there, and return true with no reply sent.
  static const std::set<std::string_view, std::less<>> kSnapshotQueries = {
      "inner_size", "outer_size", "inner_position", "outer_position", "scale_factor", "title", "theme"};
  static const std::set<std::string_view, std::less<>> kMonitorQueries = {
      "available_monitors", "current_monitor", "primary_monitor", "monitor_from_point"};

  const bool known = kActions.contains(command) || kFlags.contains(command) ||
                     kSnapshotQueries.contains(command) || kMonitorQueries.contains(command) ||
                     command == "toggle_maximize" || command == "internal_toggle_maximize" ||
                     command == "cursor_position" || command == "activity_name" ||
                     command == "scene_identifier";
  // Unknown names leave before the target is resolved, so they are reported as not handled instead
  // of being rejected for a bad label.
  if (!known) return false;

  auto target = target_window(runtime, invoke, args);
  if (!target) {
    reject(target.error());
    return true;
  }
  const Window window(*target);

  if (auto action = kActions.find(command); action != kActions.end()) {
    (void)(window.*(action->second))();  // fire-and-forget, as window operations are
    // The page gets null whether or not the operation succeeded, since its result is discarded
    // above.
    resolve_json(invoke, nullptr);
    return true;
  }
  if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
    // A failed query counts as not maximised, so the toggle then asks for the window to be
    // maximised.
    auto maximized = window.is_maximized();
    (void)(maximized && *maximized ? window.unmaximize() : window.maximize());
    resolve_json(invoke, nullptr);
    return true;
  }
  if (command == "activity_name" || command == "scene_identifier") {
    resolve_json(invoke, nullptr);  // no such thing on a desktop
    return true;
  }
  if (command == "cursor_position") {
    auto position = runtime.query<std::pair<double, double>>(
        *target, [](platform::NativeWindow& n) { return n.cursor_position(); });
    // The comma operator sends the rejection and then yields true: the call has been answered,
    // though with an error. The same form is used for early exits further down.
    if (!position) return reject(position.error()), true;
    resolve_json(invoke, {{"x", position->first}, {"y", position->second}});
    return true;
  }
  if (kMonitorQueries.contains(command)) {
    auto monitors =
        runtime.query<platform::Monitors>(*target, [](platform::NativeWindow& n) { return n.monitors(); });
    if (!monitors) return reject(monitors.error()), true;
    if (command == "available_monitors") {
      Json all = Json::array();
      for (const auto& m : monitors->all) all.push_back(monitor_json(m));
      resolve_json(invoke, all);
    } else if (command == "monitor_from_point") {
      auto x = number_arg(args, "x");
      auto y = number_arg(args, "y");
      // When both coordinates are bad only the error for x is sent, which keeps to one reply per
      // call.
      if (!x || !y) return reject(!x ? x.error() : y.error()), true;
      // Stays null when the point lies on no monitor; the page then receives null, not an error.
      Json found = nullptr;
      for (const auto& m : monitors->all) {
        // The left and top edges belong to a monitor, the right and bottom ones do not. With two
        // monitors 1920 wide at x 0 and x 1920, the point x = 1920 is on the second only. The cast
        // makes the sum floating point, so a monitor at a negative position is compared correctly
        // even if its width is an unsigned type.
        if (*x >= m.x && *x < m.x + static_cast<double>(m.width) && *y >= m.y &&
            *y < m.y + static_cast<double>(m.height)) {
          found = monitor_json(m);
          break;
        }
      }
      resolve_json(invoke, found);
    } else {
      // The index may be absent, and it is checked against the length of the list before use. In
      // either failing case the page gets null.
      auto index = command == "primary_monitor" ? monitors->primary : monitors->current;
      resolve_json(invoke,
                   index && *index < monitors->all.size() ? monitor_json(monitors->all[*index]) : Json());
    }
    return true;
  }
  // The commands that are left are all answered from one snapshot of the target window, of which a
  // single field goes to the page.
  auto snapshot = runtime.query<platform::WindowSnapshot>(
      *target, [](platform::NativeWindow& n) { return n.snapshot(); });
  if (!snapshot) return reject(snapshot.error()), true;
  if (auto flag = kFlags.find(command); flag != kFlags.end()) {
    resolve_json(invoke, (*snapshot).*(flag->second));
  } else if (command == "inner_size") {
    resolve_json(invoke, size_json(snapshot->inner_width, snapshot->inner_height));
  } else if (command == "outer_size") {
    resolve_json(invoke, size_json(snapshot->outer_width, snapshot->outer_height));
  } else if (command == "inner_position") {
    resolve_json(invoke, position_json(snapshot->inner_x, snapshot->inner_y));
  } else if (command == "outer_position") {
    resolve_json(invoke, position_json(snapshot->outer_x, snapshot->outer_y));
  } else if (command == "scale_factor") {
    resolve_json(invoke, snapshot->scale_factor);
  } else if (command == "title") {
    resolve_json(invoke, snapshot->title);
  } else if (command == "theme") {
    // Any theme other than dark is reported as light.
    resolve_json(invoke, snapshot->theme == Theme::dark ? "dark" : "light");
  }
  return true;
}

bool webview_group(Runtime& runtime, std::string_view command, Invoke& invoke) {
  if (command == "get_all_webviews") {
    Json all = Json::array();
    // The list is derived from the windows, one web view for each, so both labels come from the
    // same entry.
    for (const Window& w : runtime.windows())
      all.push_back({{"label", w.webview().label()}, {"windowLabel", w.label()}});
    resolve_json(invoke, all);
    return true;
  }
  if (command != "webview_position" && command != "webview_size" && command != "internal_toggle_devtools") {
    return false;
  }
  // These commands act on the caller's own window. Unlike the window group, they read no label
  // argument.
  auto window = invoke.window();
  if (!window) {
    invoke.reply().reject(window.error().message);
    return true;
  }
  if (command == "internal_toggle_devtools") {
    (void)runtime.on_window(window->state(), [](platform::NativeWindow& n) { return n.toggle_devtools(); });
    resolve_json(invoke, nullptr);
    return true;
  }
  // The web view fills its window's client area.
  auto snapshot = runtime.query<platform::WindowSnapshot>(
      window->state(), [](platform::NativeWindow& n) { return n.snapshot(); });
  if (!snapshot) {
    invoke.reply().reject(snapshot.error().message);
    return true;
  }
  // The size is the window's inner size: 800 by 600 inside gives width 800 and height 600. The
  // position is the fixed point 0, 0, yet it too is rejected when the snapshot fails, because the
  // query comes first.
  resolve_json(invoke, command == "webview_size" ? size_json(snapshot->inner_width, snapshot->inner_height)
                                                 : position_json(0, 0));
  return true;
}

bool app_group(Runtime& runtime, std::string_view command, Invoke& invoke) {
  const Context& context = runtime.context();
  if (command == "name") {
    resolve_json(invoke, context.package_info.name);
  } else if (command == "version") {
    resolve_json(invoke, to_string(context.package_info.version));
  } else if (command == "identifier") {
    resolve_json(invoke, context.config.identity.identifier);
  } else if (command == "shell_version") {
    resolve_json(invoke, kShellVersion);
  } else if (command == "bundle_type") {
    resolve_json(invoke, nullptr);  // not run from an installer bundle
  } else if (command == "supports_multiple_windows") {
    resolve_json(invoke, true);
  } else if (command == "register_listener" || command == "remove_listener") {
    const Json args = parse_args(invoke);
    auto event = string_arg(args, "event");
    if (!event) {
      invoke.reply().reject(event.error().message);
      return true;
    }
    resolve_json(invoke, nullptr);
  } else {
    return false;
  }
  return true;
}

// Needs no runtime and no window. Paths go through the path_text helpers, and the platform is
// asked only for the current directory, when resolve is left with a relative path, and for the
// temporary directory.
bool path_group(std::string_view command, Invoke& invoke) {
  namespace pt = path_text;
  const Json args = parse_args(invoke);
  auto reject = [&](const std::string& message) { invoke.reply().reject(message); };
  auto paths_arg = [&]() -> Result<std::vector<std::string>> {
    auto it = args.find("paths");
    if (it == args.end() || !it->is_array()) return fail("argument `paths` must be a list of strings");
    std::vector<std::string> out;
    for (const auto& item : *it) {
      // One item that is not text refuses the whole list, so no path is built from part of the
      // arguments. An empty list is accepted.
      if (!item.is_string()) return fail("argument `paths` must be a list of strings");
      out.push_back(item.get<std::string>());
    }
    return out;
  };
  if (command == "basename" || command == "dirname" || command == "extname" || command == "is_absolute" ||
      command == "normalize") {
    auto path = string_arg(args, "path");
    if (!path) return reject(path.error().message), true;
    if (command == "basename") {
      std::string name = pt::filename(*path);
      if (auto ext = args.find("ext");
          ext != args.end() && ext->is_string() && name.ends_with(ext->get<std::string>())) {
        // The ending is cut only when the name really ends with it, which also keeps the
        // subtraction from going below zero. For the name notes.txt, ".txt" leaves "notes" and
        // "txt" leaves "notes.". An ext that is not text is ignored.
        name.resize(name.size() - ext->get<std::string>().size());
      }
      resolve_json(invoke, name);
    } else if (command == "dirname") {
      resolve_json(invoke, pt::parent(*path));
    } else if (command == "extname") {
      std::string ext = pt::extension(*path);
      // This check also guards the next line, where substr(1) would throw on an empty string.
      // There the first character is dropped, so ".txt" is sent as "txt".
      if (ext.empty()) return reject("path has no extension"), true;
      resolve_json(invoke, ext.substr(1));
    } else if (command == "is_absolute") {
      resolve_json(invoke, pt::is_absolute(*path));
    } else {
      resolve_json(invoke, pt::normal(*path));
    }
    return true;
  }
  if (command == "join" || command == "resolve") {
    auto paths = paths_arg();
    if (!paths) return reject(paths.error().message), true;
    std::string joined;
    for (const auto& p : *paths) pt::join_onto(joined, p);
    // The one difference between the two commands: join may answer with a relative path, while
    // resolve first puts such a path under the current directory. Both are normalised last, after
    // all parts are in place.
    if (command == "resolve" && !pt::is_absolute(joined)) {
      auto current = platform::current_directory();
      if (!current) return reject("cannot resolve the path: " + current.error().message), true;
      joined = pt::join(*current, joined);
    }
    resolve_json(invoke, pt::normal(joined));
    return true;
  }
  if (command == "resolve_directory") {
    auto directory = string_arg(args, "directory");
    if (!directory) return reject(directory.error().message), true;
    if (*directory != "temp") return reject("unknown directory `" + *directory + "`"), true;
    auto base = platform::temporary_directory();
    if (!base) return reject(base.error().message), true;
    std::string path = *base;
    // The extra path is optional. A value that is not text is treated as absent, and the directory
    // itself is returned.
    if (auto extra = args.find("path"); extra != args.end() && extra->is_string()) {
      path = pt::join(path, extra->get<std::string>());
    }
    resolve_json(invoke, pt::normal(path));
    return true;
  }
  return false;
}

bool event_group(Runtime& runtime, std::string_view command, Invoke& invoke) {
  const Json args = parse_args(invoke);
  auto reject = [&](const Error& e) { invoke.reply().reject(e.message); };
  if (command == "listen" || command == "unlisten") {
    auto event = string_arg(args, "event");
    if (!event) return reject(event.error()), true;
    auto handler = args.find(command == "listen" ? "handler" : "eventId");
    // Only whole numbers from zero up are ids: 3 passes, while -1, 3.0 and "3" are refused. This
    // makes the later reads as a 64-bit unsigned value exact.
    if (handler == args.end() || !handler->is_number_unsigned()) {
      return reject(Error{command == "listen" ? "argument `handler` must be a listener id"
                                              : "argument `eventId` must be a listener id"}),
             true;
    }
    if (command == "listen") {
      auto listening = runtime.listen(*event, invoke.webview().state(), handler->get<std::uint64_t>());
      if (!listening) return reject(listening.error()), true;
    } else {
      runtime.unlisten(*event, invoke.webview().state(), handler->get<std::uint64_t>());
    }
    // The id is chosen by the page and echoed back. Listening with handler 7 answers 7, and
    // unlisten passes its eventId to the runtime in the same place, so the page must give the same
    // number to both.
    resolve_json(invoke, handler->get<std::uint64_t>());
    return true;
  }
  if (command == "emit" || command == "emit_to") {
    auto event = string_arg(args, "event");
    if (!event) return reject(event.error()), true;
    // Stays empty for a plain emit. For emit_to a target label is required, and a missing one is
    // rejected before anything is sent.
    std::optional<std::string> target;
    if (command == "emit_to") {
      auto label = string_arg(args, "target");
      if (!label) return reject(label.error()), true;
      target = *label;
    }
    // The contains check is required: args is const, and reading an absent key of a const object
    // with [] is undefined. An event without a payload is sent with the text null.
    Json payload = args.contains("payload") ? args["payload"] : Json();
    auto sent = runtime.emit(*event, payload.dump(-1, ' ', false, Json::error_handler_t::replace), target);
    if (!sent) return reject(sent.error()), true;
    resolve_json(invoke, nullptr);
    return true;
  }
  return false;
}

// The bridge's channel fetch: data queued for the calling web view only.
// The page's navigator.setAppBadge and clearAppBadge (admitted only from the window's own top
// document): the badge goes to the calling window, and the call resolves once it is asked for.
bool set_app_badge(Runtime& runtime, Invoke& invoke) {
  auto badge = read_app_badge(parse_args(invoke));
  if (!badge) {
    invoke.reply().reject(badge.error().message);
    return true;
  }
  std::shared_ptr<WindowState> window;
  {
    // The link is read under its mutex, and lock() turns the weak pointer into an owning one that
    // keeps the window's state alive for the rest of the call. The block ends here so that the
    // mutex is free again before the runtime is asked to do anything.
    const auto& webview = invoke.webview().state();
    std::lock_guard lock(webview->link_mutex);
    window = webview->window.lock();
  }
  // Empty when no window was ever linked to this web view, or when the linked one has already been
  // released.
  if (!window) {
    invoke.reply().reject("the calling web view has no window");
    return true;
  }
  (void)runtime.on_window(
      window, [badge = *badge](platform::NativeWindow& native) { return native.set_app_badge(badge); });
  resolve_json(invoke, nullptr);
  return true;
}

bool shell_group(Runtime& runtime, std::string_view command, Invoke& invoke) {
  if (command == "set_app_badge") return set_app_badge(runtime, invoke);
  if (command != "fetch_channel") return false;
  const Json args = parse_args(invoke);
  auto id = args.find("id");
  if (id == args.end() || !id->is_number_unsigned()) {
    invoke.reply().reject("argument `id` must be a channel id");
    return true;
  }
  const auto& webview = invoke.webview().state();
  std::string data;
  {
    // Finding, taking and erasing happen under one lock, so each queued item is delivered once. A
    // second fetch of the same id, even one running at the same time, finds no entry and is
    // rejected.
    std::lock_guard lock(webview->link_mutex);
    auto it = webview->channels.find(id->get<std::uint64_t>());
    if (it == webview->channels.end()) {
      invoke.reply().reject("channel " + std::to_string(id->get<std::uint64_t>()) + " not found");
      return true;
    }
    // The text must be moved out before the erase, which destroys the entry it lives in.
    data = std::move(it->second);
    webview->channels.erase(it);
  }
  // Sent as it was queued, without going through resolve_json, which would encode it a second time
  // as a JSON string. The lock has been released by now.
  invoke.reply().resolve(std::move(data));
  return true;
}

}  // namespace

// Passes on the group's answer: true when a reply has been given, false when the group or the
// command within it is unknown. For a false result the caller still owes the page an answer.
bool dispatch_builtin(Runtime& runtime, std::string_view group, std::string_view command, Invoke& invoke) {
  if (group == "window") return window_group(runtime, command, invoke);
  if (group == "webview") return webview_group(runtime, command, invoke);
  if (group == "app") return app_group(runtime, command, invoke);
  if (group == "path") return path_group(command, invoke);
  if (group == "event") return event_group(runtime, command, invoke);
  if (group == "__shell__") return shell_group(runtime, command, invoke);
  return false;
}

}  // namespace shell::detail
