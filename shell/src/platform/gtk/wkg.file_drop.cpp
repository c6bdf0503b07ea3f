/*
 * Takes files and links dropped from other programs, and images pasted from the clipboard, and
 * hands them to a script injected into the page's own script world. A drop passes through the GTK
 * drag signals, where its addresses are sorted into local paths and the rest; a worker thread then
 * reads the files, and the result returns to the loop thread for delivery. A paste holds back the
 * key press, asks the clipboard what it offers, and either delivers an image by the same last step
 * or replays the key to the engine. Work in progress keeps a weak reference to the object, so a
 * late answer after destruction is dropped. Whether the page may receive files is asked at the
 * start and again just before delivery, as the document can change in between.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/policy/incoming_files.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/wkg_file_drop.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {

extern const std::string_view kFileDropScript;  // wkg_file_drop.js

namespace {

// The injected script and the later calls must name the same world: what a script defines in one
// world can't be seen from another.
constexpr const char* kWorld = "shell-files";
// Bytes per part handed to the page's side (a multiple of 3: each part is whole base64).
constexpr std::size_t kPartBytes = std::size_t{3} << 20;

// Interned atoms are unique per name, so from_outside can compare them as pointers.
GdkAtom uri_list() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// A drag from another program (the engine's own drags have a source widget in this process) that
// carries addresses: files from a file manager, links from a browser. These are ours, start to end.
bool from_outside(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

// Guesses from the name alone; no content is passed. An uncertain or missing guess gives an empty
// string instead of a doubtful type.
std::string mime_type_of(const std::string& name) {
  gboolean uncertain = FALSE;
  gchar* content_type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  gchar* mime = content_type != nullptr ? g_content_type_get_mime_type(content_type) : nullptr;
  std::string type = mime != nullptr && !uncertain ? mime : "";
  g_free(mime);
  g_free(content_type);
  return type;
}

// What `path` names (a link followed to what it names), and its size.
detail::IncomingFile inspect(const std::string& path) {
  detail::IncomingFile file;
  // The display name is converted to valid UTF-8 and may differ from the bytes on disk, so it
  // serves for showing and describing while `path` is kept for opening.
  gchar* name = g_filename_display_basename(path.c_str());
  file.name = name;
  g_free(name);
  struct stat info {};
  // On failure the kind keeps the default that IncomingFile gives it, and the later decision works
  // from that.
  if (::stat(path.c_str(), &info) != 0) return file;
  if (S_ISDIR(info.st_mode)) {
    file.kind = detail::FileKind::directory;
  } else if (!S_ISREG(info.st_mode)) {
    file.kind = detail::FileKind::other;
  } else {
    file.kind = detail::FileKind::regular;
    file.size = static_cast<std::uint64_t>(info.st_size);
  }
  return file;
}

// The bytes of the regular file at `path`, at most the per-file limit; a refusal when it is no
// longer a regular file (replaced since it was looked at) or has grown past the limit.
std::optional<detail::FileRefusal> read_regular(const std::string& path, std::string& bytes) {
  // Without blocking: a pipe put in the file's place since must not hold the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return detail::FileRefusal::unreadable;
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read
  // below even if the path is replaced again.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return detail::FileRefusal::not_a_file;
  }
  bytes.clear();
  // The size is just a hint for the allocation, capped so that a huge file can't reserve more than
  // the limit.
  bytes.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, detail::kMaxIncomingFileBytes)));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return detail::FileRefusal::unreadable;
    }
    if (got == 0) break;
    // Checked before appending, because the file can grow after fstat. `bytes` thus stays within
    // the limit, and a file of exactly the limit still passes.
    if (bytes.size() + static_cast<std::size_t>(got) > detail::kMaxIncomingFileBytes) {
      ::close(fd);
      bytes.clear();
      return detail::FileRefusal::too_large;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::nullopt;
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Without `done` the result is not looked at, as for the parts of a file; the closing call passes
// a callback to learn the outcome.
void evaluate(WebKitWebView* view, const std::string& script, GAsyncReadyCallback done = nullptr,
              gpointer data = nullptr) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kWorld,
                                      nullptr, nullptr, done, data);
}

}  // namespace

// One drop or paste on its way to the page. `files`, `bytes` and `types` run in parallel, and
// `accepted` and `refused` hold indexes into them. `paths` does not share these indexes: refused
// addresses may stand in `files` before the first path's entry.
struct WkgFileDrop::Incoming {
  bool paste = false;
  double x = 0;  // a drop's point, in the page's coordinates
  double y = 0;
  std::vector<std::string> paths;           // of a drop: the local files, as the user gave them
  std::vector<std::string> addresses;       // of a drop: what is not a local file, as text
  std::vector<detail::IncomingFile> files;  // what each one is
  std::vector<std::string> bytes;           // each one's bytes (empty when it stays out)
  std::vector<std::string> types;           // each one's type
  std::vector<std::size_t> accepted;        // what goes in
  std::vector<std::pair<std::size_t, detail::FileRefusal>> refused;  // what stays out, and why
  // Weak, so that a slow read neither keeps the receiver alive nor reaches it after its
  // destruction.
  std::weak_ptr<WkgFileDrop*> owner;
};

WkgFileDrop::WkgFileDrop(WebKitWebView* view, const detail::NavigationRules& rules,
                         std::function<std::string()> committed_url, DesktopNotifications& notifications,
                         bool drops)
    : view_(view), rules_(rules), committed_url_(std::move(committed_url)), notifications_(&notifications) {
  const std::string source = detail::only_in_own_origins(rules_, kFileDropScript);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  // The manager takes its own reference, so ours is released right after.
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
  // Without `drops` just the paste key is handled, and drags stay with the view's other handlers.
  if (drops) {
    g_signal_connect(view, "drag-motion", G_CALLBACK(&WkgFileDrop::on_drag_motion), this);
    g_signal_connect(view, "drag-leave", G_CALLBACK(&WkgFileDrop::on_drag_leave), this);
    g_signal_connect(view, "drag-drop", G_CALLBACK(&WkgFileDrop::on_drag_drop), this);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(&WkgFileDrop::on_drag_data), this);
  }
  g_signal_connect(view, "key-press-event", G_CALLBACK(&WkgFileDrop::on_key_press), this);
}

WkgFileDrop::~WkgFileDrop() {
  // Expires the weak references held by reads and clipboard requests still under way; their
  // callbacks then find no owner and just free their data.
  self_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  if (awaited_drop_ != nullptr) g_object_unref(awaited_drop_);
}

// Asks for the committed address anew at each call, so the answer follows navigation and must not
// be cached across an asynchronous step.
bool WkgFileDrop::may_receive() const {
  return detail::may_receive_files(rules_, committed_url_());
}

gboolean WkgFileDrop::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                                     gpointer data) {
  // FALSE with the emission left running lets the engine handle its own drags.
  if (!from_outside(context)) return FALSE;
  g_signal_stop_emission_by_name(widget, "drag-motion");
  const bool taken = static_cast<WkgFileDrop*>(data)->may_receive();
  // Action 0 tells the source that a drop here would be refused. TRUE is returned either way,
  // since the status has been answered.
  gdk_drag_status(context, taken ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  return TRUE;
}

// GTK also emits this just before drag-drop, so it is no sign that the drag was given up.
void WkgFileDrop::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  if (from_outside(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean WkgFileDrop::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                   gpointer data) {
  if (!from_outside(context)) return FALSE;
  auto* self = static_cast<WkgFileDrop*>(data);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  if (!self->may_receive()) {
    // A refused drop must be finished too, or the source would keep waiting for its end.
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  // A second drop may come before the first one's data. It takes the place of the first, whose
  // data then fails the comparison in on_drag_data. The reference held here keeps the address from
  // being reused by another context meanwhile.
  if (self->awaited_drop_ != nullptr) g_object_unref(self->awaited_drop_);
  self->awaited_drop_ = GDK_DRAG_CONTEXT(g_object_ref(context));
  const double zoom = webkit_web_view_get_zoom_level(self->view_);
  // Widget coordinates are divided by the zoom to get page coordinates: x = 300 at zoom 1.5 gives
  // 200. A zoom that is not positive counts as 1.
  self->drop_x_ = x / (zoom > 0 ? zoom : 1.0);
  self->drop_y_ = y / (zoom > 0 ? zoom : 1.0);
  // The data arrives later through drag-data-received, so the point and the context have to be
  // stored before this call.
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

void WkgFileDrop::on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                               GtkSelectionData* selection, guint, guint time, gpointer data) {
  if (!from_outside(context)) return;
  auto* self = static_cast<WkgFileDrop*>(data);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  // Data for a drop that was replaced, or that was not asked for here, is ignored.
  if (context != self->awaited_drop_) return;
  g_object_unref(self->awaited_drop_);
  self->awaited_drop_ = nullptr;
  gchar** uris = gtk_selection_data_get_uris(selection);
  // The addresses are our own copy, so the drag can end before any file is read. The FALSE for
  // deletion leaves the originals with the source.
  gtk_drag_finish(context, uris != nullptr, FALSE, time);
  if (uris == nullptr) return;
  auto incoming = std::make_unique<Incoming>();
  incoming->x = self->drop_x_;
  incoming->y = self->drop_y_;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    if (!g_str_has_prefix(*uri, "file:")) {
      incoming->addresses.emplace_back(*uri);
      continue;
    }
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(*uri, &host, nullptr);
    if (path != nullptr && (host == nullptr || g_strcmp0(host, "localhost") == 0)) {
      incoming->paths.emplace_back(path);
    } else {
      // Not a file of this machine: it stays out, under the name its address gives.
      gchar* name = g_path_get_basename(*uri);
      incoming->files.push_back({name, detail::FileKind::unreadable, 0});
      g_free(name);
    }
    g_free(path);
    g_free(host);
  }
  g_strfreev(uris);
  self->read_then_deliver(std::move(incoming));
}

// Takes ownership of `incoming`, lends it to a worker thread, and gets it back on the loop thread,
// where deliver may touch the view.
void WkgFileDrop::read_then_deliver(std::unique_ptr<Incoming> incoming) {
  incoming->owner = self_;
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        auto* done = static_cast<Incoming*>(g_task_propagate_pointer(G_TASK(result), nullptr));
        std::unique_ptr<Incoming> owned(done);
        if (owned == nullptr) return;
        // The task's callback runs in the main context the task was created in, the same one that
        // destroys the object, so the lock can't race with the destructor.
        if (auto owner = owned->owner.lock()) (*owner)->deliver(*owned);
      },
      nullptr);
  g_task_set_task_data(task, incoming.release(), nullptr);  // handed back as the task's result
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<Incoming*>(data);
    // Off the loop thread: looking at the files and reading them may take a while.
    for (const std::string& path : work->paths) work->files.push_back(inspect(path));
    // With one refused address and two paths, `files` has three entries and this is 1, so index 2
    // belongs to paths[1]. It must be computed after the paths' entries are appended.
    const std::size_t described =
        work->files.size() - work->paths.size();  // the refused addresses come first
    work->bytes.resize(work->files.size());
    work->types.resize(work->files.size());
    const detail::IncomingFiles decision = detail::decide_incoming_files(work->files);
    work->refused = decision.refused;
    for (std::size_t index : decision.accepted) {
      // Entries below this mark have no path, so there is nothing to read for them.
      if (index < described) continue;
      const std::string& path = work->paths[index - described];
      // The decision rested on an earlier look at the file; reading can still refuse it.
      // `accepted` is therefore filled here, after a successful read, and not copied from the
      // decision.
      if (auto refusal = read_regular(path, work->bytes[index])) {
        work->refused.emplace_back(index, *refusal);
        continue;
      }
      work->types[index] = mime_type_of(work->files[index].name);
      work->accepted.push_back(index);
    }
    // Read failures were appended after the refusals of the decision; the pairs sort by index
    // first, which merges the two.
    std::sort(work->refused.begin(), work->refused.end());  // told in the order the user gave them
    // The callback owns it from here (it is freed with the task if nobody takes it).
    g_task_return_pointer(task, work, [](gpointer p) { delete static_cast<Incoming*>(p); });
  });
  // The running thread holds its own reference to the task until it has finished.
  g_object_unref(task);
}

// Last step of both drop and paste, run on the loop thread. Refusals are told to the user first,
// even when nothing is left to deliver.
void WkgFileDrop::deliver(Incoming& incoming) {
  if (auto notice = detail::refusal_notice(incoming.files, incoming.refused)) {
    log::write("shell: " + notice->summary + ": " + detail::escape_for_log(notice->body));
    notifications_->show(notice->summary, notice->body, "transfer.error", {});
  }
  // Links alone are enough to go on: a drop may carry addresses and no files.
  if (incoming.accepted.empty() && incoming.addresses.empty()) return;
  if (!may_receive()) {
    log::write("shell: files were not given to the page: the window shows another document now");
    return;
  }
  // Ties the parts of this delivery to the closing call, so that two deliveries are not mixed up.
  const std::string id = std::to_string(next_id_++);
  nlohmann::json described = nlohmann::json::array();
  for (std::size_t i = 0; i < incoming.accepted.size(); ++i) {
    const std::size_t index = incoming.accepted[i];
    // The page counts by position in this array, not by index in `files`: with `accepted` {0, 2},
    // the parts of file 2 are sent under number 1.
    described.push_back({{"name", incoming.files[index].name}, {"type", incoming.types[index]}});
    const std::string& bytes = incoming.bytes[index];
    // A file of 7 MiB goes as parts of 3, 3 and 1 MiB. An empty file sends no part but is still
    // listed in `described`.
    for (std::size_t at = 0; at < bytes.size(); at += kPartBytes) {
      const std::size_t length = std::min(kPartBytes, bytes.size() - at);
      gchar* part = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data() + at), length);
      // The base64 alphabet has no quote or backslash, so the part can stand in a quoted string
      // unescaped.
      evaluate(view_, "__shellFiles.part(" + id + "," + std::to_string(i) + ",'" + part + "')");
      g_free(part);
    }
  }
  std::string call;
  if (incoming.paste) {
    call =
        "__shellFiles.paste(" + id + "," + json_text(rules_.home_origin) + "," + json_text(described) + ")";
  } else {
    call = "__shellFiles.drop(" + id + "," + json_text(rules_.home_origin) + "," +
           std::to_string(incoming.x) + "," + std::to_string(incoming.y) + "," + json_text(described) + "," +
           json_text(nlohmann::json(incoming.addresses)) + ")";
  }
  // The callback uses neither `this` nor any captured data, so it may run after this object is
  // gone.
  evaluate(view_, call, [](GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value == nullptr) {
      log::write(std::string("shell: files were not given to the page: ") + error->message);
      g_error_free(error);
      return;
    }
    gchar* outcome = jsc_value_to_string(value);
    // The script answers with a word; any other than "delivered" is logged as the reason.
    if (g_strcmp0(outcome, "delivered") != 0) {
      log::write(std::string("shell: files were not given to the page: ") + outcome);
    }
    g_free(outcome);
    g_object_unref(value);
  });
}

void WkgFileDrop::replay(GdkEvent* key) {
  // gtk_widget_event runs the handlers before it returns, on_key_press among them. The flag makes
  // that one let the key through; without it the same key would start another clipboard request.
  replaying_ = true;
  gtk_widget_event(GTK_WIDGET(view_), key);
  replaying_ = false;
}

namespace {

// Passed as a raw pointer through one or two clipboard callbacks; the callback that ends the
// request deletes it, which also frees the copied key.
struct PasteRequest {
  std::weak_ptr<WkgFileDrop*> owner;
  GdkEvent* key;  // the paste key, handed back to the engine when the clipboard has no image
  std::string type;
  ~PasteRequest() { gdk_event_free(key); }
};

}  // namespace

gboolean WkgFileDrop::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<WkgFileDrop*>(data);
  if (self->replaying_) return FALSE;
  // Leaves out lock bits such as Caps Lock and Num Lock, so they don't hide a paste. The exact
  // comparison below still keeps Ctrl+Shift+V from counting as Ctrl+V.
  const guint modifiers = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  // The key as the first layout has it, so that Ctrl+V is found under any layout (a Cyrillic one
  // gives another letter for the same key).
  guint key = event->keyval;
  guint first_layout = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(GTK_WIDGET(self->view_)));
  // Group 0 is the first layout. Its answer is used just when it is V, so other keys, Insert among
  // them, keep the value of the event.
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                          static_cast<GdkModifierType>(event->state), 0, &first_layout,
                                          nullptr, nullptr, nullptr) &&
      (first_layout == GDK_KEY_v || first_layout == GDK_KEY_V)) {
    key = first_layout;
  }
  const bool paste = ((key == GDK_KEY_v || key == GDK_KEY_V) && modifiers == GDK_CONTROL_MASK) ||
                     ((key == GDK_KEY_Insert || key == GDK_KEY_KP_Insert) && modifiers == GDK_SHIFT_MASK);
  if (!paste || !self->may_receive()) return FALSE;
  // What the clipboard holds is known only later: the key waits, and goes to the engine then
  // unless an image is pasted.
  auto* request = new PasteRequest{self->self_, gdk_event_copy(reinterpret_cast<GdkEvent*>(event)), {}};
  GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(self->view_), GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_targets(
      clipboard,
      [](GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer data) {
        auto* request = static_cast<PasteRequest*>(data);
        auto owner = request->owner.lock();
        if (!owner) {
          delete request;
          return;
        }
        std::vector<std::string> offered;
        // `atoms` is null when the targets could not be had; the list then stays empty.
        for (gint i = 0; atoms != nullptr && i < count; ++i) {
          gchar* name = gdk_atom_name(atoms[i]);
          offered.emplace_back(name);
          g_free(name);
        }
        request->type = detail::pasted_image_type(offered);
        if (request->type.empty()) {
          (*owner)->replay(request->key);
          delete request;
          return;
        }
        // The second request takes over the same PasteRequest, so it must not be deleted on this
        // path.
        gtk_clipboard_request_contents(
            clipboard, gdk_atom_intern(request->type.c_str(), FALSE),
            [](GtkClipboard*, GtkSelectionData* selection, gpointer data) {
              std::unique_ptr<PasteRequest> request(static_cast<PasteRequest*>(data));
              auto owner = request->owner.lock();
              if (!owner) return;
              const gint length = gtk_selection_data_get_length(selection);
              // A negative length means the data could not be fetched; zero is a valid length and
              // goes on to the decision.
              if (length < 0) {
                (*owner)->replay(request->key);  // the owner did not give it after all
                return;
              }
              Incoming incoming;
              incoming.paste = true;
              incoming.files.push_back({detail::pasted_image_name(request->type), detail::FileKind::regular,
                                        static_cast<std::uint64_t>(length)});
              // A pasted image passes the same decision as dropped files, on the loop thread, as
              // its bytes are already in memory.
              const detail::IncomingFiles decision = detail::decide_incoming_files(incoming.files);
              incoming.refused = decision.refused;
              incoming.accepted = decision.accepted;
              // Added even for a refused image, to keep `bytes` in step with `files`; the data is
              // copied in just when the image is accepted.
              incoming.bytes.emplace_back();
              if (!incoming.accepted.empty()) {
                incoming.bytes[0].assign(
                    reinterpret_cast<const char*>(gtk_selection_data_get_data(selection)),
                    static_cast<std::size_t>(length));
              }
              incoming.types.push_back(request->type);
              (*owner)->deliver(incoming);
            },
            request);
      },
      request);
  // TRUE holds the key back from the engine until the clipboard has answered; otherwise the engine
  // would paste on its own as well.
  return TRUE;
}

}  // namespace shell::platform::gtk
