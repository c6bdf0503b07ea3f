/* The floor for any WebKitGTK program: a window with one web view that loads a URL, trusting the
 * fixture's certificate for its host, and nothing else. Used by window-start and all-day for comparison.
 *   floor_webkit URL CERT HOST [no-gpu [SCRIPT [COOKIES]]]
 * With no-gpu, the web view never uses hardware acceleration and the engine's DMA-BUF renderer is
 * off: the settings velmoran-chat takes on a machine without a GPU render node. SCRIPT, a file ("-"
 * for none), is injected into the top frame's documents at their start (all-day uses it to show
 * what the title-bar script costs on its own).
 * COOKIES, a file, keeps the cookies in an SQLite store there, as velmoran-chat keeps the sign-in
 * (all-day uses it to show what the kept cookies cost on their own).
 * With SHELL_START_TIMELINE naming a file, the start's phases are appended to it as velmoran-chat's
 * test builds write them ("<phase>\t<monotonic microseconds>"), for the benchmarks' timeline. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <webkit2/webkit2.h>

static void destroyed(GtkWidget *w, gpointer d) { (void)w; (void)d; gtk_main_quit(); }

static FILE *timeline;

static void mark(const char *phase) {
  if (!timeline) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  fprintf(timeline, "%s\t%lld\n", phase, (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
  fflush(timeline);
}

static void load_changed(WebKitWebView *v, WebKitLoadEvent event, gpointer d) {
  (void)v; (void)d;
  if (event == WEBKIT_LOAD_STARTED) mark("load started");
  if (event == WEBKIT_LOAD_COMMITTED) mark("load committed");
  if (event == WEBKIT_LOAD_FINISHED) mark("load finished");
}

int main(int argc, char **argv) {
  if (argc < 4 || argc > 7) return 2;
  const char *timeline_path = getenv("SHELL_START_TIMELINE");
  if (timeline_path && *timeline_path) timeline = fopen(timeline_path, "a");
  mark("entered");
  /* What velmoran-chat does on a machine without a GPU render node, before the engine starts. */
  if (argc >= 5 && strcmp(argv[4], "no-gpu") == 0) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  gtk_init(NULL, NULL);
  mark("display open");
  WebKitWebContext *context = webkit_web_context_new();
  GError *error = NULL;
  GTlsCertificate *certificate = g_tls_certificate_new_from_file(argv[2], &error);
  if (certificate) webkit_web_context_allow_tls_certificate_for_host(context, certificate, argv[3]);
  mark("web context made");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  gchar *source = NULL;
  if (argc >= 7) {
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), argv[6],
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  if (argc >= 6 && strcmp(argv[5], "-") != 0 && g_file_get_contents(argv[5], &source, NULL, NULL)) {
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL));
  }
  GtkWidget *view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
  if (argc >= 5 && strcmp(argv[4], "no-gpu") == 0) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  mark("web view made");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(destroyed), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), NULL);
  gtk_widget_show_all(window);
  mark("window shown");
  mark("load asked");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  mark("main loop runs");
  gtk_main();
  return 0;
}
