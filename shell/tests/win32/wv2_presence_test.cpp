// What the engine is told as the window is minimised and shown again, with recording stand-ins
// for the engine's controller and web view: the web view of a newer runtime (with the memory
// target) and of an older one (without), or none yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_webview2/stubs.hpp"
#include "platform/win32/wv2_handler.hpp"
#include "platform/win32/wv2_presence.hpp"

namespace wv2 = shell::platform::win32::wv2;
using shell::platform::win32::tell_presence;

namespace {

using Calls = std::vector<std::string>;

class RecordingController final
    : public wv2::ComObject<fake_webview2::StubController<>, wv2::kIidController> {
 public:
  explicit RecordingController(Calls& calls) : calls_(&calls) {}
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    calls_->push_back(visible ? "visible 1" : "visible 0");
    return S_OK;
  }

 private:
  Calls* calls_;
};

class RecordingWebView final : public wv2::ComObject<fake_webview2::StubWebView19<>, wv2::kIidWebView> {
 public:
  RecordingWebView(Calls& calls, bool has_memory_target) : calls_(&calls), has_(has_memory_target) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (has_ && IsEqualIID(iid, wv2::kIidWebView19)) {
      *out = static_cast<wv2::ICoreWebView2_19*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(wv2::MemoryUsageTargetLevel level) override {
    calls_->push_back("memory " + std::to_string(level));
    return S_OK;
  }

 private:
  Calls* calls_;
  bool has_;
};

}  // namespace

TEST(WebViewPresence, MinimisedLowersTheMemoryTargetWhereTheRuntimeHasIt) {
  enum class View { newer, older, none };
  struct Case {
    View view;
    bool shown;
    Calls want;
  } const cases[] = {
      {View::newer, false, {"visible 0", "memory 1"}},  // hidden first, then the memory lowered
      {View::newer, true, {"memory 0", "visible 1"}},   // the memory back before it shows
      {View::older, false, {"visible 0"}},
      {View::older, true, {"visible 1"}},
      {View::none, false, {"visible 0"}},
  };
  for (const Case& c : cases) {
    Calls calls;
    auto* controller = new RecordingController(calls);
    RecordingWebView* view =
        c.view == View::none ? nullptr : new RecordingWebView(calls, c.view == View::newer);
    tell_presence(controller, view, c.shown);
    EXPECT_EQ(calls, c.want) << "view " << static_cast<int>(c.view) << " shown " << c.shown;
    if (view != nullptr) view->Release();
    controller->Release();
  }
}
