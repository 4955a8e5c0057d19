#pragma once
// The three control sizes and what each one sets: padding, corner radius,
// text styles and icon size.

#include "lumen/tokens.hpp"
#include "lumen/typography.hpp"

#include <QString>

class QWidget;

namespace lumen {

enum class WidgetSize { small, medium, large };

QString toString(WidgetSize size);  // "WidgetSize.small"

QMarginsF padding(WidgetSize size);          // small 8 all round; medium and large 16 x, 12 y
QMarginsF propertyPadding(WidgetSize size);  // inside the editor's property panels: 8 x, 5.5 y for every size
CornerRadii radius(WidgetSize size);         // 4, 4, 8
int iconSize(WidgetSize size);               // 16, 20, 24
TextStyle textStyle(WidgetSize size, const QWidget* widget);       // textSmall, textMedium, textLarge
TextStyle labelTextStyle(WidgetSize size, const QWidget* widget);  // labelSmall, labelMedium, labelLarge

}  // namespace lumen
