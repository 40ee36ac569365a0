#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// Brings a window to the front, restored when minimised.
inline void BringToFront(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// A window that a menu item or button opens at most once: choosing it again brings the open one
// to the front (restored when minimised). A window made here goes when it is closed, unless
// told otherwise, and then no longer counts, so the next choice makes it afresh. Copies share
// the one window, so a copy can live in each connection that opens it.
template <typename Window = QWidget> class OnceWindow {
public:
    enum class OnClose { Delete, Keep };
    explicit OnceWindow(OnClose onClose = OnClose::Delete) : onClose_(onClose) {}

    // Shows the window, made by `make` when none is open; returns it.
    Window* show(const std::function<Window*()>& make) const {
        if (!*open_) {
            Window* made = make();
            if (onClose_ == OnClose::Delete)
                made->setAttribute(Qt::WA_DeleteOnClose);
            *open_ = made;
        }
        Window* window = open_->data();
        BringToFront(window);
        return window;
    }
    Window* window() const { return open_->data(); }
    // The window no longer counts as open (it closed, but finishes its work before it goes).
    void forget(const Window* window) const {
        if (open_->data() == window)
            *open_ = nullptr;
    }

private:
    OnClose onClose_;
    std::shared_ptr<QPointer<Window>> open_ = std::make_shared<QPointer<Window>>();
};
