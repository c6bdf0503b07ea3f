#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/policy/origin_strip.hpp"
#include "core/system/private_folder.hpp"
#include "core/system/spelling_languages.hpp"
#include "platform/gtk/wkg_webview.hpp"
#include "shell/assets.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {

namespace {

// Serves the embedded files at shell://localhost/<path>.
void serve_embedded_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto* environment = static_cast<WebEnvironment*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedFile* file = environment->app_context().assets.find(path != nullptr ? path : "/");
  if (file == nullptr) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found", path != nullptr ? path : "/");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto bytes = read(*file);
  if (!bytes) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", bytes.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* owned = new std::string(std::move(*bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  std::string mime(file->mime_type);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)),
                                   mime.c_str());
  g_object_unref(stream);
  g_bytes_unref(body);
}

// Whether the machine has a GPU the engine can render with: a DRM render node.
bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

void prepare_engine() {
  // Without a GPU render node the views never use hardware acceleration (create_webview), and the
  // engine's DMA-BUF renderer has nothing to share buffers with: probing it made the engine bring up
  // a software EGL display while the web context was made, before any web view (and so before its
  // web process) could start, 50 ms of the start here. The user's own choice, if set, stands.
  if (!has_gpu_render_node()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

namespace {

// Spelling is checked in text fields, in the languages of the user's locale (English when none of
// them has a dictionary); the engine's context menu offers the corrections. The dictionaries live
// in this process and take about 5.6 MiB once loaded, so they are loaded on the first key pressed
// in a web view of the context, just before the engine hands that key to the page: a window that
// is only read never holds them.
void check_spelling(WebKitWebContext* web_context) {
  webkit_web_context_set_spell_checking_enabled(web_context, TRUE);
}

constexpr const char* kSpellingLanguagesSet = "shell-spelling-languages-set";

gboolean load_spelling_languages(GtkWidget* widget, GdkEventKey*, gpointer) {
  WebKitWebContext* web_context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(widget));
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&load_spelling_languages), nullptr);
  if (g_object_get_data(G_OBJECT(web_context), kSpellingLanguagesSet) != nullptr) return FALSE;
  g_object_set_data(G_OBJECT(web_context), kSpellingLanguagesSet, GINT_TO_POINTER(1));
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) names.emplace_back(*name);
  std::vector<std::string> languages = detail::spelling_languages(names);
  std::vector<const gchar*> list;
  for (const std::string& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(web_context, list.data());
  return FALSE;  // the key goes on to the page
}

// Cookies are kept in the profile folder (the engine keeps them in memory only unless told), so
// that a service's sign-in survives a restart.
void keep_cookies(WebKitWebsiteDataManager* data, const std::string& directory) {
  const std::string file = directory + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

std::string default_data_directory(const Context& context) {
  const char* base = g_get_user_data_dir();  // $XDG_DATA_HOME or ~/.local/share
  return (std::filesystem::path(base != nullptr ? base : ".") / context.config.identity.identifier).string();
}

// Makes the profile folder if it is missing and closes it to other users; a folder of another user's
// is refused. False (with errno) when it cannot be made or read.
Result<bool> private_folder(const std::string& directory) {
  if (g_mkdir_with_parents(directory.c_str(), 0700) != 0) return false;
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return false;
  switch (detail::check_private_folder(info.st_uid, ::geteuid(), info.st_mode & 07777)) {
    case detail::PrivateFolder::ok:
      return true;
    case detail::PrivateFolder::tighten:
      if (::chmod(directory.c_str(), 0700) != 0) return false;
      log::write("shell: the profile folder " + directory +
                 " was open to other users; it is closed to them now (0700)");
      return true;
    case detail::PrivateFolder::refuse:
      return fail(detail::foreign_folder_message(directory));
  }
  return false;
}

}  // namespace

Result<std::unique_ptr<WebEnvironment>> WebEnvironment::create(const Context& context) {
  std::unique_ptr<WebEnvironment> environment(new WebEnvironment());
  environment->context_ = &context;
  const std::string directory = default_data_directory(context);
  const std::string cache = directory + "/cache";
  WebKitWebsiteDataManager* data = nullptr;
  auto usable = private_folder(directory);
  if (!usable) return std::unexpected(usable.error());
  if (*usable) {
    data = webkit_website_data_manager_new("base-data-directory", directory.c_str(), "base-cache-directory",
                                           cache.c_str(), nullptr);
    keep_cookies(data, directory);
  } else {
    log::write("warning: cannot create the profile folder " + directory + " (" + g_strerror(errno) +
               "); using the web engine's default");
    data = webkit_website_data_manager_new(nullptr);
  }
  environment->shared_ = environment->make_context(data);
  g_object_unref(data);
  return environment;
}

WebKitWebContext* WebEnvironment::make_context(WebKitWebsiteDataManager* data) {
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
  // One web process for all views: this program shows one page at a time.
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  check_spelling(web_context);
  webkit_web_context_register_uri_scheme(web_context, "shell", &serve_embedded_file, this, nullptr);
  // The page's icon, for its notifications: kept with the profile's cache (none for an ephemeral
  // profile).
  if (!webkit_website_data_manager_is_ephemeral(data)) {
    if (const gchar* cache = webkit_website_data_manager_get_base_cache_directory(data)) {
      const std::string icons = std::string(cache) + "/icons";
      webkit_web_context_set_favicon_database_directory(web_context, icons.c_str());
    }
  }
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context),
                                                        "shell");
#ifdef SHELL_TEST_TRUSTED_CERT
  // Test builds only: trust the fixture's certificate for its one host.
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(SHELL_TEST_TRUSTED_CERT, &error);
  if (certificate != nullptr) {
    webkit_web_context_allow_tls_certificate_for_host(web_context, certificate, SHELL_TEST_TRUSTED_HOST);
    g_object_unref(certificate);
  } else {
    g_error_free(error);
  }
#endif
  return web_context;
}

WebKitWebContext* WebEnvironment::context_for(const WindowConfig& config) {
  if (config.incognito) {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* web_context = make_context(data);
    g_object_unref(data);
    return web_context;
  }
  if (config.proxy_url) {
    // A window with its own proxy gets its own (persistent) web context.
    const std::string directory = default_data_directory(*context_);
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", directory.c_str(), nullptr);
    keep_cookies(data, directory);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(config.proxy_url->c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    WebKitWebContext* web_context = make_context(data);
    g_object_unref(data);
    return web_context;
  }
  if (config.data_directory) {
    const std::string cache = *config.data_directory + "/cache";
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", config.data_directory->c_str(),
                                        "base-cache-directory", cache.c_str(), nullptr);
    auto usable = private_folder(*config.data_directory);
    if (usable && *usable) keep_cookies(data, *config.data_directory);
    WebKitWebContext* web_context = make_context(data);
    g_object_unref(data);
    return web_context;
  }
  return WEBKIT_WEB_CONTEXT(g_object_ref(shared_));
}

WebEnvironment::~WebEnvironment() {
  if (shared_ != nullptr) g_object_unref(shared_);
}

std::string only_in_the_window(std::string_view source) {
  std::string out = "if (window.opener === null) {\n";
  out += source;
  out += "\n}\n";
  return out;
}

void load_spelling_on_first_key(WebKitWebView* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(&load_spelling_languages), nullptr);
}

WebKitWebView* create_webview(const WindowSpec& spec, WebKitWebContext* web_context,
                              const detail::NavigationRules& rules) {
  const WindowConfig& config = spec.config;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const InitScript& script : spec.init_scripts) {
    const std::string source = only_in_the_window(detail::only_in_own_origins(rules, script.source));
    WebKitUserScript* user_script = webkit_user_script_new(
        source.c_str(),
        script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  load_spelling_on_first_key(view);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
  // No back/forward page cache: a page left behind must not live on (with its calls and replies)
  // while another document is shown.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  if (!has_gpu_render_node()) {
    // Without a GPU the engine would composite through a software GL renderer: a second copy of
    // every layer in memory (about 70 MB here) and no speed gained. The plain software path draws
    // the same pages; WebGL, which needs the compositor, is off on such machines.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
#ifdef NDEBUG
  const bool devtools_default = false;
#else
  const bool devtools_default = true;
#endif
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(devtools_default));
#ifdef SHELL_TEST_TRUSTED_CERT
  // Test builds only: a machine without a microphone still has one for the tests to ask for.
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  if (config.background_color || config.transparent) {
    GdkRGBA color{0, 0, 0, 0};
    if (config.background_color && !config.transparent) {
      color = {config.background_color->r / 255.0, config.background_color->g / 255.0,
               config.background_color->b / 255.0, config.background_color->a / 255.0};
    }
    webkit_web_view_set_background_color(view, &color);
  }
  return view;
}

}  // namespace shell::platform::gtk
