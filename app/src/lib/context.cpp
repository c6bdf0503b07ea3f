#include "lib/context.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "lib/app_manifest.hpp"
#include "shell/log.hpp"
#include "shell/page_scripts.hpp"

namespace velmoran {

namespace generated {
extern const std::string_view kAppConfig;
extern const std::span<const std::uint8_t> kWindowIconRgba;
extern const std::string_view kCapabilityMain;
shell::EmbeddedFiles embedded_files();
}  // namespace generated

namespace {

constexpr std::string_view kAuthors = "you";
constexpr std::string_view kDescription = "A chat app.";
constexpr std::string_view kPackageName = "app";

}  // namespace

shell::Context generate_context() {
  auto config = shell::parse_config(generated::kAppConfig);
  if (!config) throw std::runtime_error("the compiled-in configuration is invalid: " + config.error().message);
  auto version = shell::parse_semver(config->identity.version.value_or(""));
  if (!version) throw std::runtime_error("the compiled-in version is invalid: " + version.error().message);

  shell::Context context;
  context.package_info = {config->identity.product_name.value_or(""), *version, kAuthors, kDescription,
                          kPackageName};
  if (auto icon = shell::load_default_window_icon()) {
    context.default_window_icon = std::move(*icon);
  } else if (generated::kWindowIconRgba.size() == 64 * 64 * 4) {
    // No icon resource in the executable (Linux): the drawn one, for a program run where it was
    // built; an installed one takes its icon from the theme by name.
    context.default_window_icon =
        shell::Icon{{generated::kWindowIconRgba.begin(), generated::kWindowIconRgba.end()}, 64, 64};
  } else {
    shell::log::warn("failed to load the default window icon from the application icon resource: " +
                     icon.error().message);
  }
  // The access policy; a grant that does not resolve (say, a URL pattern that does not compile)
  // stops the start.
  auto policy = resolve_policy(generated::kCapabilityMain);
  if (!policy) throw std::runtime_error("called `Result::unwrap()` on an `Err` value: " + policy.error().message);
  context.access_policy = std::make_shared<const shell::AccessPolicy>(std::move(*policy));
  if (config->app.global_page_api) context.global_scripts = shell::global_page_scripts();
  context.assets = generated::embedded_files();
  context.config = std::move(*config);
  return context;
}

}  // namespace velmoran
