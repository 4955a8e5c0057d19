// Toasts: every kind stacked at the bottom centre of a window's content, light and dark.

#include "gallery.hpp"

#include "lumen/components/toast.hpp"

namespace {

using namespace lumen;

// Shows toasts on a backdrop that stands in for a window's content: first all kinds stacked, then
// each kind alone. contentWith gives a plain widget the page's background, attaches a LumenToast
// to it and sets the messages. The toast is a child of the backdrop, which the page takes over, so
// they are deleted together.
QWidget* contentWith(const gallery::GalleryPage& page, const std::vector<LumenToastMessage>& messages, QSize size) {
    auto* content = new QWidget;
    // The size is fixed before the toast is attached, so the toast has the final area to place
    // itself in.
    content->setFixedSize(size);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, page.colors().background);
    content->setPalette(palette);
    auto* toasts = new LumenToast(content);
    toasts->setMessages(messages);
    return content;
}

FW_GALLERY_PAGE("toasts", [](gallery::GalleryPage& page) {
    page.section("Toasts, oldest on top (a 460 x 330 window)");
    // Messages are listed oldest first, and each has an id of its own within the list.
    page.add("all kinds", contentWith(page, {{.id = "1", .message = "Project saved", .type = ToastType::success},
                                       {.id = "2", .message = "Invitation sent to ada@example.com", .type = ToastType::info},
                                       {.id = "3", .message = "Resend exceeded. Check your email and try again.",
                                        .type = ToastType::warning},
                                       {.id = "4", .message = "Could not rename the layout", .type = ToastType::error},
                                       {.id = "5", .message = "Renaming layout", .type = ToastType::loading}},
                                      QSize(460, 330)));
    page.section("One toast");
    for (auto [name, type] : {std::pair{"success", ToastType::success}, std::pair{"info", ToastType::info},
                              std::pair{"warning", ToastType::warning}, std::pair{"error", ToastType::error},
                              std::pair{"loading", ToastType::loading}}) {
        // The name serves as both row label and message id. Each backdrop holds a single message,
        // so ids need not differ from those used above.
        page.add(name, contentWith(page, {{.id = name, .message = "Uploading files...", .type = type}}, QSize(260, 64)));
    }
});

}  // namespace
