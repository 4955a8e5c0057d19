// The shared pieces of the editors' forms: a side-sheet form frame with its
// groups of fields, the delete confirmation in both of its forms, and the
// badges of requests, variables and invitations, light and dark.

#include "gallery.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/forms/indicators.hpp"

#include <QHBoxLayout>

namespace {

using namespace atrium;

// A 260 x 560 form as the side sheet holds it.
QWidget* sheetForm(bool busy) {
    auto* name = AtriumFields::string(QStringLiteral("Name"), [](const QString&) {}, QStringLiteral("getUsers"),
                                      {.hint = QStringLiteral("Enter a name")});
    auto* empty = AtriumFields::string(
        QStringLiteral("Description"), [](const QString&) {}, QString(),
        {.hint = QStringLiteral("What the request is for"),
         .validator = [](const QString& t) -> std::optional<QString> {
             return t.isEmpty() ? std::optional(QStringLiteral("Enter a description")) : std::nullopt;
         }});
    auto* retries = AtriumFields::number<std::int64_t>(true, QStringLiteral("Retries"), {}, 3);
    auto* streaming = AtriumFields::boolean(QStringLiteral("Whether the reply arrives in parts"),
                                            QStringLiteral("Streaming"), {}, false);
    using Item = lumen::LumenSelectItem<int>;
    auto* method = AtriumFields::select<int>({Item::single(QStringLiteral("GET"), 0), Item::single(QStringLiteral("POST"), 1)},
                                             QStringLiteral("Method"), {}, 0);
    auto* form = new AtriumForm(
        {.autovalidate = AutovalidateMode::always, .submitLabel = QStringLiteral("Create"), .loading = busy},
        {new AtriumModule(QStringLiteral("General"), {name, empty}),
         new AtriumModule(QStringLiteral("Request"), {method, retries, streaming})});
    form->setFixedSize(260, 560);
    return form;
}

QWidget* boxed(QWidget* content, int width) {
    content->setFixedWidth(width);
    return content;
}

QWidget* badges(std::vector<QWidget*> items) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (auto* item : items) line->addWidget(item);
    line->addStretch(1);
    return row;
}

FW_GALLERY_PAGE("forms", [](gallery::GalleryPage& page) {
    page.section(QStringLiteral("Form frame"));
    page.addRow(QStringLiteral("sheet"), {sheetForm(false), sheetForm(true)});

    page.section(QStringLiteral("Delete dialog"));
    page.addRow(QStringLiteral("delete"),
                {boxed(new DeleteDialog(QStringLiteral("page"), QStringLiteral("Checkout"), [] {}), 200),
                 boxed(new DeleteDialog(QStringLiteral("data type"), QStringLiteral("User"), {}), 200)});

    page.section(QStringLiteral("Indicators"));
    using keystone::ApiMethod;
    page.add(QStringLiteral("methods"),
             badges({AtriumIndicators::apiMethod(ApiMethod::get), AtriumIndicators::apiMethod(ApiMethod::post),
                     AtriumIndicators::apiMethod(ApiMethod::put), AtriumIndicators::apiMethod(ApiMethod::patch),
                     AtriumIndicators::apiMethod(ApiMethod::delete_)}));
    page.add(QStringLiteral("others"),
             badges({AtriumIndicators::streaming(), AtriumIndicators::variable(ApiValueType::header, QStringLiteral("token")),
                     AtriumIndicators::invited(QStringLiteral("Ada")), AtriumIndicators::invited(std::nullopt)}));
});

}  // namespace
