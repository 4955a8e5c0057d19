#include "atrium/code/code_page.hpp"

#include "atrium/code/dart_highlight.hpp"
#include "atrium/forms/strings.hpp"
#include "atrium/layout/folder_tree_file.hpp"
#include "atrium/shell/router.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/display.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initCodeFontResources() { Q_INIT_RESOURCE(code_fonts); }

namespace atrium {

namespace {

constexpr int kCodePanelWidth = 260;

class Surface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).surface); }
};

class VerticalLine : public QWidget {
public:
    explicit VerticalLine(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }
};

bool isDark(const QWidget* w) { return lumen::Lumen::brightness(w) == lumen::Brightness::dark; }

}  // namespace

QFont codeFont() {
    static const QString family = [] {
        initCodeFontResources();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/atrium/fonts/fira-code-400.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.front();
    }();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!family.isEmpty()) font.setFamilies({family, font.family()});
    font.setPixelSize(13);
    font.setStyleHint(QFont::Monospace);
    return font;
}

CodePage::CodePage(ProviderContainer& container, std::shared_ptr<AppRouter> router, CodeIds ids, QWidget* parent)
    : QWidget(parent), router_(std::move(router)), ids_(std::move(ids)) {
    setObjectName(QStringLiteral("CodePage"));
    view_ = container.read(codeViewModelProvider, ids_);
    stack_ = new QStackedLayout(this);

    loading_ = new QWidget(this);
    {
        auto* row = new QHBoxLayout(loading_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* panel = new Surface(loading_);
        panel->setFixedWidth(kCodePanelWidth);
        row->addWidget(panel);
        row->addWidget(new VerticalLine(loading_));
        row->addWidget(new lumen::LoadingIndicator(loading_), 1);
    }
    stack_->addWidget(loading_);

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* scroll = new QScrollArea(content_);
    lumen::makeScrollTransparent(scroll);
    scroll->setFixedWidth(kCodePanelWidth);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    side_ = new Surface;
    side_->setObjectName(QStringLiteral("codeSidePanel"));
    trees_ = new QVBoxLayout(side_);
    trees_->setContentsMargins(8, 12, 8, 12);
    trees_->setSpacing(4);
    scroll->setWidget(side_);
    row->addWidget(scroll);
    row->addWidget(new VerticalLine(content_));

    auto* main = new Surface(content_);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(16, 16, 16, 16);
    source_ = new QPlainTextEdit(main);
    source_->setObjectName(QStringLiteral("codeSource"));
    source_->setReadOnly(true);
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    source_->setFrameShape(QFrame::NoFrame);
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    source_->setFont(codeFont());
    source_->viewport()->setAutoFillBackground(false);
    source_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    mainColumn->addWidget(source_, 1);
    error_ = new QLabel(main);
    error_->setObjectName(QStringLiteral("codeError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->hide();
    mainColumn->addWidget(error_, 1);
    row->addWidget(main, 1);
    stack_->addWidget(content_);

    highlighter_ = new DartHighlighter(source_->document(), isDark(this));
    auto recolor = [this] {
        QPalette palette = source_->palette();
        palette.setColor(QPalette::Text, isDark(this) ? CodeColors::dark().plain : CodeColors::light().plain);
        source_->setPalette(palette);
        QPalette errorPalette = error_->palette();
        errorPalette.setColor(QPalette::WindowText, lumen::Lumen::colors(this).basic.red);
        error_->setPalette(errorPalette);
        highlighter_->setDark(isDark(this));
    };
    connect(&lumen::Theme::instance(), &lumen::Theme::changed, this, recolor);
    recolor();

    QPointer<CodePage> self(this);
    sub_ = view_->changes().subscribe([self](const CodeViewModel::State& state) {
        if (self) self->follow(state);
    });
}

CodePage::~CodePage() = default;

QString CodePage::error() const { return error_->isHidden() ? QString() : error_->text(); }

void CodePage::follow(const CodeViewModel::State& state) {
    if (!state) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    while (auto* item = trees_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    auto* heading = new lumen::LumenText(
        QStringLiteral("Files"),
        [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; },
        side_);
    trees_->addWidget(heading);
    trees_->addSpacing(4);

    const std::optional<std::string> selected = ids_.id;
    std::shared_ptr<AppRouter> router = router_;
    const CodeIds ids = ids_;
    auto go = [router, ids](const std::string& id) {
        // From a row's tap: the router may take this page away.
        router->go(CodeRoute{ids.projectId, ids.layoutId, id}.location());
    };

    FolderTreeFileOptions<keystone::Structure> structures{
        .folderTree = state->structures,
        .key = [](const keystone::Structure& s) { return qs(s.id); },
        .fileData = IconFileData<keystone::Structure>{
            .name = [](const keystone::Structure& s) { return qs(s.name); },
            .icon = [](const keystone::Structure& s) -> char32_t {
                return s.type == keystone::StructureType::enums ? 59458 : 59504;
            },
            .isSelected = [selected](const keystone::Structure& s) { return selected == s.id; },
            .onTap = [go](const keystone::Structure& s) { go(s.id); },
        },
    };
    // Read-only: nothing is dragged, dropped or renamed here.
    structures.editable = false;
    auto* structureRows = folderTreeFile(structures, side_);
    structureRows->setObjectName(QStringLiteral("structureTree"));
    trees_->addWidget(structureRows);

    auto entryId = [](const ApiEntry& e) {
        return std::visit([](const auto& x) { return x.id; }, e);
    };
    FolderTreeFileOptions<ApiEntry> apis{
        .folderTree = state->apis,
        .key = [entryId](const ApiEntry& e) { return qs(entryId(e)); },
        .fileData = IconFileData<ApiEntry>{
            .name = [](const ApiEntry& e) { return qs(std::visit([](const auto& x) { return x.name; }, e)); },
            .icon = [](const ApiEntry&) -> char32_t { return 59497; },
            .isSelected = [selected, entryId](const ApiEntry& e) { return selected == entryId(e); },
            .onTap = [go, entryId](const ApiEntry& e) { go(entryId(e)); },
        },
    };
    apis.editable = false;
    auto* apiRows = folderTreeFile(apis, side_);
    apiRows->setObjectName(QStringLiteral("apiTree"));
    trees_->addWidget(apiRows);
    trees_->addStretch(1);

    stack_->setCurrentWidget(content_);
    showSource();
}

void CodePage::showSource() {
    const auto& state = view_->state();
    const CodeSource source = state ? codeSource(state->layout, ids_.id) : CodeSource{};
    if (source.error) {
        source_->hide();
        error_->setText(QString::fromStdString(*source.error));
        error_->show();
        return;
    }
    error_->hide();
    source_->show();
    const QString text = source.text ? QString::fromStdString(*source.text) : QString();
    if (source_->toPlainText() != text) source_->setPlainText(text);
}

}  // namespace atrium
