#pragma once
// The preview's text input: its text (or hint) on a filled box with an
// outline, an underline or no border, a label in a gap of the top line, and
// the helper text and character counter under it. It takes no input.
#include "keystone/elements/kinds/text_field.hpp"
#include "keystone/preview/kinds/form_controls.hpp"

namespace keystone::preview {

struct TextFieldDecoration {
    TextFieldBorderType borderType = TextFieldBorderType::outline;
    QColor borderColor = Qt::transparent;
    double borderWidth = 1;
    CornerRadii radii;
    std::optional<QColor> fill;
    TextStyle style;
    std::optional<QString> label;
    TextStyle labelStyle;
    std::optional<QString> hint;
    TextStyle hintStyle;
    std::optional<QString> helper;
    TextStyle helperStyle;
};

struct TextFieldContent {
    QString text;
    bool obscure = false;
    std::optional<std::int64_t> minLines;
    std::optional<std::int64_t> maxLines;
    std::optional<std::int64_t> maxLength;
};

class TextFieldNode final : public CompositeNode {
public:
    // Space between the box's edge and its text.
    static constexpr double kPaddingX = 12;
    static constexpr double kPaddingY = 16;
    // Without a bounded width the input is this wide.
    static constexpr double kNaturalWidth = 200;
    // The floating label's size against its style's, and its gap's margin.
    static constexpr double kLabelScale = 0.75;
    static constexpr double kLabelGap = 4;
    static constexpr QChar kObscuringCharacter = QChar(0x2022);

    TextFieldNode(TextFieldDecoration decoration, TextFieldContent content);

    const TextFieldDecoration& decoration() const { return decoration_; }
    // The text as drawn: obscured when asked.
    const QString& shownText() const { return shown_; }
    // The lines the input is tall, after layout.
    int lines() const { return lines_; }
    // After layout: the box with its border, and the label's, hint's,
    // helper's and counter's places (empty when not shown).
    QRectF boxRect() const { return box_; }
    QRectF labelRect() const;
    QRectF hintRect() const;
    QRectF helperRect() const;
    QRectF counterRect() const;
    QString counterText() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void paintBackground(QPainter& painter) const override;

private:
    static QRectF rectOf(const RenderNode* node);

    TextFieldDecoration decoration_;
    TextFieldContent content_;
    QString shown_;
    RenderNode* text_ = nullptr;
    RenderNode* hint_ = nullptr;
    RenderNode* label_ = nullptr;
    RenderNode* helper_ = nullptr;
    RenderNode* counter_ = nullptr;
    std::unique_ptr<TextNode> probe_;  // one line of the text's style
    QRectF box_;
    int lines_ = 1;
};

}  // namespace keystone::preview
