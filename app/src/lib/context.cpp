#include "lib/context.hpp"

#include <stdexcept>
#include <string>

#include "lib/app_manifest.hpp"
#include "shell/log.hpp"
#include "shell/page_scripts.hpp"

namespace velmoran {

namespace generated {
extern const std::string_view kAppConfig;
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
