// A stand-in for the desktop's side of the session bus, for the end-to-end tests: it owns the
// freedesktop notification service and records every notification it is asked to show, records
// every launcher-entry update broadcast on the bus, and on request reports a click on one of a
// notification's actions the way a notification server does.
//
//   desktop_bus_stub RECORD_FILE
//
// Each line of RECORD_FILE is one JSON object: {"notify": {...}} or {"launcher": {...}}. The stub
// prints "ready" on standard output once it owns the service's name. A test reports a click with
//   gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications
//        --method org.freedesktop.Notifications.Test.Invoke ID ACTION
// or, as a server that hands on the compositor's activation token for the click does (the
// ActivationToken signal just before ActionInvoked), with Test.InvokeWithToken ID ACTION TOKEN.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// GDBus checks each incoming call against this XML before on_call runs, refusing undeclared
// methods and wrong argument types. The g_variant_get formats in on_call rely on that, so a
// changed signature here needs the same change there.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.Notifications.Test">
    <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
    <method name="InvokeWithToken">
      <arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>)";

std::string g_record_path;
// Starts at 1 because a replaces value of 0 means "a new notification" in Notify, so 0 must not be
// handed out as an id.
guint32 g_next_id = 1;

// Opens, appends and closes for every line, so the line has left the stream's buffer when this
// returns and a test can read it while the stub still runs. Lines already in the file are kept.
void record(const nlohmann::json& line) {
  std::ofstream out(g_record_path, std::ios::app);
  out << line.dump() << "\n";
}

// Unwraps variants recursively, then maps basic types to their JSON counterparts. Types without a
// branch, such as arrays and structures, become a string in GVariant's text form.
nlohmann::json to_json(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    // g_variant_get_variant returns a new reference, released once the recursive call has copied
    // what it needs.
    GVariant* inner = g_variant_get_variant(value);
    nlohmann::json result = to_json(inner);
    g_variant_unref(inner);
    return result;
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return g_variant_get_string(value, nullptr);
  // gboolean is an int; without the cast the JSON would hold 1 or 0 instead of true or false.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
    return static_cast<bool>(g_variant_get_boolean(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTE)) return g_variant_get_byte(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) return g_variant_get_double(value);
  // TRUE adds type annotations, so a 16-bit 5 is recorded as the string "int16 5" and not as a
  // bare number.
  gchar* text = g_variant_print(value, TRUE);
  nlohmann::json result = std::string(text);
  g_free(text);
  return result;
}

nlohmann::json dictionary(GVariant* dict) {
  // Starts as an object so that an empty dictionary is written as {} and not as null.
  nlohmann::json result = nlohmann::json::object();
  GVariantIter iter;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_iter_init(&iter, dict);
  // "&s" lends the key from the dictionary, while "v" gives a new reference to the value on each
  // pass, which has to be released in the loop body.
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    result[key] = to_json(value);
    g_variant_unref(value);
  }
  return result;
}

// Serves both interfaces. The Test methods are matched by interface and name and return early; the
// rest are told apart by name alone. Each path answers the invocation exactly once, as GDBus
// requires.
void on_call(GDBusConnection* connection, const gchar*, const gchar*, const gchar* interface,
             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const std::string name = method;
  if (std::string(interface) == "org.freedesktop.Notifications.Test" && name == "InvokeWithToken") {
    guint32 id = 0;
    const gchar* action = nullptr;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s&s)", &id, &action, &token);
    // Goes out before ActionInvoked on the same connection, so a client already holds the token
    // when it handles the click. The null destination broadcasts the signal.
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActivationToken",
                                  g_variant_new("(us)", id, token), nullptr);
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, action), nullptr);
    // A null value sends an empty reply. It follows the signals, so they are already queued on the
    // connection when the caller is answered.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (std::string(interface) == "org.freedesktop.Notifications.Test" && name == "Invoke") {
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    // The id is passed on unchecked, so a test may report a click on a notification that was never
    // shown.
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, action), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariant* actions = nullptr;
    GVariant* hints = nullptr;
    // The "&s" strings are borrowed from parameters and must not be freed; the "@" formats give
    // new references to actions and hints, released below.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                  &hints, &timeout);
    // A replacement keeps its id and leaves the counter alone: two new notifications get 1 and 2,
    // one replacing 1 gets 1 again, and the next new one gets 3.
    const guint32 id = replaces != 0 ? replaces : g_next_id++;
    nlohmann::json list = nlohmann::json::array();
    GVariantIter iter;
    const gchar* item = nullptr;
    g_variant_iter_init(&iter, actions);
    while (g_variant_iter_next(&iter, "&s", &item)) list.push_back(item);
    // Written before the reply, so a client that has received its id can count on the line being
    // in the file. The actions stay one flat list, in the order they were sent.
    record({{"notify",
             {{"id", id},
              {"app", app},
              {"icon", icon},
              {"summary", summary},
              {"body", body},
              {"actions", list},
              {"hints", dictionary(hints)}}}});
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // Adds a further kind of line to the record, for example {"closed": 7}.
    record({{"closed", id}});
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "NotificationClosed",
                                  g_variant_new("(uu)", id, 3U), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "GetCapabilities") {
    // The "^as" format reads up to the terminating null, so that entry must stay last.
    const gchar* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else {
    // Only GetServerInformation is left here, since GDBus has refused undeclared methods. The four
    // strings match its four declared results.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stub", "tests", "1", "1.2"));
  }
}

void on_launcher_update(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                        GVariant* parameters, gpointer) {
  const gchar* uri = nullptr;
  GVariant* properties = nullptr;
  g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
  // The emitter's object path is kept beside the uri, because the subscription in main accepts any
  // path.
  record({{"launcher", {{"uri", uri}, {"path", path}, {"properties", dictionary(properties)}}}});
  g_variant_unref(properties);
}

}  // namespace

// Objects and the signal subscription are set up before the name is requested, so a client that
// sees the name finds the service answering. Exit status is 2 for wrong usage and 1 for any other
// end.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_bus_stub RECORD_FILE\n");
    return 2;
  }
  g_record_path = argv[1];
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "desktop_bus_stub: no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  // The interfaces array ends with a null. Both interfaces go on the same object path and share
  // on_call.
  for (int i = 0; node->interfaces[i] != nullptr; ++i) {
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[i], &vtable,
                                      nullptr, nullptr, nullptr);
  }
  // Null sender and object path mean updates are taken from any program, at whatever path it uses.
  g_dbus_connection_signal_subscribe(bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr,
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_launcher_update, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // With no flags, an existing owner is not replaced; the second callback then runs and ends the
  // stub.
  g_bus_own_name_on_connection(
      bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("ready\n");
        // Standard output is usually fully buffered when it is a pipe, so without the flush a
        // waiting test would not see the line.
        std::fflush(stdout);
      },
      [](GDBusConnection*, const gchar*, gpointer loop) {
        std::fprintf(stderr, "desktop_bus_stub: cannot own org.freedesktop.Notifications\n");
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
      },
      loop, nullptr);
  g_main_loop_run(loop);
  // The loop is quit only by the name-lost callback, so getting here is a failure.
  return 1;
}
