// The compiled-in application context: configuration values, package information, page scripts
// and the embedded front-end files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/context.hpp"
#include "lib/setup.hpp"
#include "weburl/url.hpp"

namespace velmoran {
namespace {

TEST(Context, CarriesTheConfigurationOfThisBuild) {
  shell::Context context = generate_context();
  const shell::Config& config = context.config;
  EXPECT_EQ(config.identity.product_name, "Velmoran");
  EXPECT_EQ(config.identity.version, "1.0.0");
  EXPECT_EQ(config.identity.identifier, "com.velmoran.chat");
  // Fatal on mismatch because record 0 is indexed next; setup() also takes the first record and
  // fails when there is none.
  ASSERT_EQ(config.windows.size(), 1U);
  const shell::WindowConfig& w = config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_FALSE(w.create);
  EXPECT_EQ(w.url.kind, shell::WindowUrl::Kind::external);
  // The macro is a string literal, joined to the "/" at compile time.
  EXPECT_EQ(w.url.text, SERVICE_ORIGIN "/");
  EXPECT_EQ(w.title, "Velmoran Chat");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.shadow);
  EXPECT_FALSE(w.zoom_hotkeys_enabled);
  EXPECT_FALSE(w.incognito);
  EXPECT_FALSE(w.devtools.has_value());
  EXPECT_FALSE(w.data_directory.has_value());
  EXPECT_FALSE(config.security.csp || config.security.dev_csp || config.security.headers);
  EXPECT_FALSE(config.security.freeze_prototype);
  EXPECT_EQ(config.security.message_pattern, shell::MessagePattern::direct);
  // generate_context() fills global_scripts only when this flag is set, so the two scripts
  // expected in the next test depend on it.
  EXPECT_TRUE(config.app.global_page_api);
  EXPECT_FALSE(config.app.tray_icon);
  EXPECT_EQ(config.build.frontend_dist, "../dist");
  EXPECT_EQ(config.bundle.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_TRUE(config.plugins.empty());
}

TEST(Context, PackageInformationAndPageScripts) {
  shell::Context context = generate_context();
  EXPECT_EQ(context.package_info.name, "Velmoran");
  EXPECT_EQ(context.package_info.version, (shell::SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(context.package_info.authors, "you");
  // "A chat app." has 11 characters; the text comes from a constant in context.cpp, not from the
  // configuration.
  EXPECT_EQ(context.package_info.description.size(), 11U);
  EXPECT_EQ(context.package_info.package_name, "app");
  // Must hold before the two elements are indexed below.
  ASSERT_EQ(context.global_scripts.size(), 2U);
  EXPECT_NE(context.global_scripts[0].find("__SHELL__"), std::string::npos);
  EXPECT_NE(context.global_scripts[1].find("plugin:log|log"), std::string::npos);
}

// setup() navigates to kServiceOrigin, not to the record's URL, so the two have to name the same
// page. Parsing gives an https origin without a path the path "/", which is why the hrefs agree
// although the texts differ by a slash.
TEST(Context, ServiceOriginIsTheRecordUrlWithoutItsSlash) {
  shell::Context context = generate_context();
  auto origin = weburl::parse(kServiceOrigin);
  auto record = weburl::parse(context.config.windows[0].url.text);
  ASSERT_TRUE(origin && record);
  EXPECT_FALSE(kServiceOrigin.ends_with("/"));
  EXPECT_EQ(origin->href(), record->href());
}

TEST(Context, EmbeddedFilesRoundTripTheFrontEndBuild) {
  shell::Context context = generate_context();
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DIST_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    // generic_string() writes forward slashes on every platform, matching the keys of the embedded
    // files, which are looked up here with a leading "/".
    std::string path = std::filesystem::relative(entry.path(), DIST_DIR).generic_string();
    const shell::EmbeddedFile* file = context.assets.find("/" + path);
    ASSERT_NE(file, nullptr) << path;
    // Binary mode keeps line endings as they are on disk; the comparison is byte for byte.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bytes = shell::read(*file);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(*bytes, expected) << path;
    // This build has the decoder: the files are kept compressed.
    EXPECT_EQ(file->storage, shell::EmbeddedStorage::brotli) << path;
    // Compression can make a tiny or incompressible file slightly longer, so the stored form may
    // exceed the original by up to 15 bytes.
    EXPECT_LT(file->stored.size(), expected.size() + 16) << path;
  }
  // And the program's palette, which the build adds to it.
  std::ifstream palette(PALETTE_CSS, std::ios::binary);
  const std::string palette_text((std::istreambuf_iterator<char>(palette)), std::istreambuf_iterator<char>());
  const shell::EmbeddedFile* palette_file = context.assets.find("/assets/palette.css");
  ASSERT_NE(palette_file, nullptr);
  EXPECT_EQ(shell::read(*palette_file).value_or(""), palette_text);
  EXPECT_EQ(std::string(palette_file->mime_type), "text/css");
  // The palette is the one entry that does not come from DIST_DIR: three files there mean four
  // embedded ones. An extra or a lost file breaks the equality.
  EXPECT_EQ(context.assets.files().size(), count + 1);
  // With an empty directory the loop above would check nothing and still pass.
  EXPECT_GE(count, 3U);
  // Pointers are compared, so both names must lead to the same record, not merely to equal
  // contents.
  EXPECT_EQ(context.assets.find("/"), context.assets.find("index.html"));
  EXPECT_EQ(std::string(context.assets.find("index.html")->mime_type), "text/html");
  EXPECT_EQ(context.assets.find("missing.js"), nullptr);
  // "assets" is only the folder part of "/assets/palette.css"; a folder is not found as a file.
  EXPECT_EQ(context.assets.find("assets"), nullptr);
}

TEST(OfflinePage, CarriesThePaletteInItsOwnText) {
  // Shown from text, the page can load nothing beside it: the build puts the palette in.
  std::ifstream palette(PALETTE_CSS, std::ios::binary);
  const std::string palette_text((std::istreambuf_iterator<char>(palette)), std::istreambuf_iterator<char>());
  // The match is exact: the palette's bytes start right after the newline that follows the opening
  // tag and end right before the closing one, so a reformatted or shortened copy fails.
  EXPECT_NE(kOfflinePage.find("<style>\n" + palette_text + "</style>"), std::string_view::npos);
  // A stylesheet link left in the page would point to a file it cannot load.
  EXPECT_EQ(kOfflinePage.find("href=\"palette.css\""), std::string_view::npos);
  EXPECT_NE(kOfflinePage.find("var(--vm-surface)"), std::string_view::npos);
}

}  // namespace
}  // namespace velmoran
