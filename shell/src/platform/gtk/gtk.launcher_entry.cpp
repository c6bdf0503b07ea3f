/*
 * Publishes a program's launcher badge, progress bar and urgency mark on the session bus. The
 * setters store a value and, if it differs from the last one, call send, which emits the whole
 * state as an Update signal. The first send that gets a bus also registers an object that answers
 * Query from the same properties.
 */
#include "platform/gtk/gtk_launcher_entry.hpp"

#include "platform/gtk/gtk_session_bus.hpp"

namespace shell::platform::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kIntrospection = R"(
<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query">
      <arg type="s" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Update"><arg type="s"/><arg type="a{sv}"/></signal>
  </interface>
</node>)";

}  // namespace

// path_ is built from uri_, so uri_ must be declared first in the class. The hash adds only
// digits, which an object path allows, unlike the dots of the URI.
LauncherEntry::LauncherEntry(const std::string& desktop_entry)
    : uri_("application://" + desktop_entry + ".desktop"),
      path_("/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(uri_.c_str()))) {}

// The registered object holds a bare pointer to this one; left registered, a later Query would
// read freed memory.
LauncherEntry::~LauncherEntry() {
  if (bus_ != nullptr && registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
}

void LauncherEntry::set_count(int count) {
  if (count == count_) return;
  count_ = count;
  send();
}

// No progress and 0.0 differ: going from none to 0.0 sends an update that shows an empty bar.
void LauncherEntry::set_progress(std::optional<double> progress) {
  if (progress == progress_) return;
  progress_ = progress;
  send();
}

void LauncherEntry::set_urgent(bool urgent) {
  if (urgent == urgent_) return;
  urgent_ = urgent;
  send();
}

GVariant* LauncherEntry::properties() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(count_));
  g_variant_builder_add(&builder, "{sv}", "count-visible", g_variant_new_boolean(count_ > 0));
  g_variant_builder_add(&builder, "{sv}", "progress", g_variant_new_double(progress_.value_or(0.0)));
  g_variant_builder_add(&builder, "{sv}", "progress-visible", g_variant_new_boolean(progress_.has_value()));
  g_variant_builder_add(&builder, "{sv}", "urgent", g_variant_new_boolean(urgent_));
  return g_variant_builder_end(&builder);
}

void LauncherEntry::send() {
  if (bus_ == nullptr) {
    bus_ = session_bus();
    // The setter has already stored its value, so the next change that finds a bus sends this one
    // too.
    if (bus_ == nullptr) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer data) {
          const auto* self = static_cast<const LauncherEntry*>(data);
          g_dbus_method_invocation_return_value(
              invocation, g_variant_new("(s@a{sv})", self->uri_.c_str(), self->properties()));
        },
        nullptr,
        nullptr,
        {}};
    registration_ = g_dbus_connection_register_object(bus_, path_.c_str(), node->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }
  g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), kInterface, "Update",
                                g_variant_new("(s@a{sv})", uri_.c_str(), properties()), nullptr);
}

}  // namespace shell::platform::gtk
