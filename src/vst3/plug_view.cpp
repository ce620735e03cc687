#include "vst3/plug_view.h"

#include <cstring>

#include "vst3/wrapper.h"

namespace vst3wrap {

namespace {

bool is_x11(vst3::FIDString type) noexcept {
    return type != nullptr && std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) == 0;
}

vst3::tresult as_result(bool ok) noexcept {
    return ok ? vst3::kResultTrue : vst3::kResultFalse;
}

// The run loop the frame offers, or null. The frame outlives the attached view: no reference
// of ours is kept.
vst3::Linux::IRunLoop* run_loop_of(vst3::IPlugFrame* frame) noexcept {
    if (frame == nullptr) return nullptr;
    void* found = nullptr;
    if (frame->queryInterface(reinterpret_cast<const char*>(vst3::Linux::IRunLoop::iid.data()), &found) !=
            vst3::kResultOk ||
        found == nullptr)
        return nullptr;
    auto* loop = static_cast<vst3::Linux::IRunLoop*>(found);
    loop->release();
    return loop;
}

}  // namespace

PlugView* PlugView::create(Wrapper& wrapper) noexcept {
    const clap::clap_plugin_gui* gui = wrapper.gui();
    if (gui == nullptr || !gui->is_api_supported(wrapper.plugin(), clap::WINDOW_API_X11, false))
        return nullptr;
    // Created now: hosts ask the size before they attach.
    if (!gui->create(wrapper.plugin(), clap::WINDOW_API_X11, false)) return nullptr;
    auto* view = new (std::nothrow) PlugView(wrapper);
    if (view == nullptr) {
        gui->destroy(wrapper.plugin());
        return nullptr;
    }
    view->created_ = true;
    wrapper.view_opened(view);
    return view;
}

PlugView::PlugView(Wrapper& wrapper) noexcept : wrapper_(&wrapper) {
    wrapper_->addRef();
}

PlugView::~PlugView() {
    detach_from_wrapper();
}

void PlugView::detach_from_wrapper() noexcept {
    if (wrapper_ == nullptr) return;
    close_editor();
    Wrapper* w = wrapper_;
    wrapper_ = nullptr;
    w->view_closed(this);
    w->set_frame_run_loop(nullptr);
    w->release();
}

void PlugView::close_editor() noexcept {
    if (wrapper_ == nullptr || !created_) return;
    const clap::clap_plugin_gui* gui = wrapper_->gui();
    if (attached_) gui->hide(wrapper_->plugin());
    gui->destroy(wrapper_->plugin());
    created_ = false;
    attached_ = false;
}

vst3::tresult PlugView::queryInterface(const vst3::TUID iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    void* found = nullptr;
    if (vst3::uid_equals(iid, vst3::FUnknown::iid) || vst3::uid_equals(iid, vst3::IPlugView::iid))
        found = static_cast<vst3::IPlugView*>(this);
    else if (vst3::uid_equals(iid, vst3::IPlugViewContentScaleSupport::iid))
        found = static_cast<vst3::IPlugViewContentScaleSupport*>(this);
    *obj = found;
    if (found == nullptr) return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

vst3::uint32 PlugView::addRef() {
    return refs_.fetch_add(1) + 1;
}

vst3::uint32 PlugView::release() {
    const vst3::uint32 left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult PlugView::isPlatformTypeSupported(vst3::FIDString type) {
    return as_result(is_x11(type));
}

vst3::tresult PlugView::attached(void* parent, vst3::FIDString type) {
    if (wrapper_ == nullptr || parent == nullptr || !is_x11(type) || attached_) return vst3::kResultFalse;
    const clap::clap_plugin_gui* gui = wrapper_->gui();
    const clap::clap_plugin* plugin = wrapper_->plugin();
    // A view attached again after removed() makes its editor anew.
    if (!created_ && !(created_ = gui->create(plugin, clap::WINDOW_API_X11, false)))
        return vst3::kResultFalse;
    clap::clap_window window{};
    window.api = clap::WINDOW_API_X11;
    window.x11 = reinterpret_cast<clap::clap_xwnd>(parent);
    // The editor registers its timers as it opens: the frame's loop must be known by then.
    wrapper_->set_frame_run_loop(run_loop_of(frame_));
    if (!gui->set_parent(plugin, &window)) {
        wrapper_->set_frame_run_loop(nullptr);
        return vst3::kResultFalse;
    }
    attached_ = true;
    gui->show(plugin);
    wrapper_->service_main_thread();
    return vst3::kResultOk;
}

vst3::tresult PlugView::removed() {
    if (!attached_) return vst3::kResultFalse;
    close_editor();
    // A host may drop its frame, and the frame's loop with it, once the view is removed.
    wrapper_->set_frame_run_loop(nullptr);
    return vst3::kResultOk;
}

// The editor's X11 window takes wheel, keys and focus from the X server itself.
vst3::tresult PlugView::onWheel(float) {
    return vst3::kResultFalse;
}
vst3::tresult PlugView::onKeyDown(vst3::char16, vst3::int16, vst3::int16) {
    return vst3::kResultFalse;
}
vst3::tresult PlugView::onKeyUp(vst3::char16, vst3::int16, vst3::int16) {
    return vst3::kResultFalse;
}
vst3::tresult PlugView::onFocus(vst3::TBool) {
    return vst3::kResultFalse;
}

vst3::tresult PlugView::getSize(vst3::ViewRect* size) {
    if (wrapper_ == nullptr || size == nullptr || !created_) return vst3::kInvalidArgument;
    std::uint32_t w = 0, h = 0;
    if (!wrapper_->gui()->get_size(wrapper_->plugin(), &w, &h)) return vst3::kResultFalse;
    *size = vst3::ViewRect{0, 0, static_cast<vst3::int32>(w), static_cast<vst3::int32>(h)};
    return vst3::kResultOk;
}

vst3::tresult PlugView::onSize(vst3::ViewRect* rect) {
    if (wrapper_ == nullptr || rect == nullptr || !created_) return vst3::kInvalidArgument;
    const vst3::int32 w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0) return vst3::kInvalidArgument;
    const clap::clap_plugin_gui* gui = wrapper_->gui();
    if (!gui->can_resize(wrapper_->plugin())) return vst3::kResultOk;  // a fixed editor keeps its size
    return as_result(
        gui->set_size(wrapper_->plugin(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)));
}

vst3::tresult PlugView::setFrame(vst3::IPlugFrame* frame) {
    frame_ = frame;
    // The frame's loop serves the wrapper only while the view is attached.
    if (wrapper_ != nullptr && attached_) wrapper_->set_frame_run_loop(run_loop_of(frame));
    return vst3::kResultOk;
}

vst3::tresult PlugView::canResize() {
    if (wrapper_ == nullptr || !created_) return vst3::kResultFalse;
    return as_result(wrapper_->gui()->can_resize(wrapper_->plugin()));
}

vst3::tresult PlugView::checkSizeConstraint(vst3::ViewRect* rect) {
    if (wrapper_ == nullptr || rect == nullptr || !created_) return vst3::kInvalidArgument;
    const vst3::int32 w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0) return vst3::kInvalidArgument;
    auto cw = static_cast<std::uint32_t>(w), ch = static_cast<std::uint32_t>(h);
    if (!wrapper_->gui()->adjust_size(wrapper_->plugin(), &cw, &ch)) return vst3::kResultFalse;
    rect->right = rect->left + static_cast<vst3::int32>(cw);
    rect->bottom = rect->top + static_cast<vst3::int32>(ch);
    return vst3::kResultTrue;
}

vst3::tresult PlugView::setContentScaleFactor(ScaleFactor factor) {
    if (wrapper_ == nullptr || !created_ || !(factor > 0.0f)) return vst3::kResultFalse;
    return as_result(wrapper_->gui()->set_scale(wrapper_->plugin(), factor));
}

bool PlugView::request_resize(std::uint32_t width, std::uint32_t height) noexcept {
    if (frame_ == nullptr || width == 0 || height == 0) return false;
    vst3::ViewRect rect{0, 0, static_cast<vst3::int32>(width), static_cast<vst3::int32>(height)};
    return frame_->resizeView(this, &rect) == vst3::kResultOk;
}

}  // namespace vst3wrap
