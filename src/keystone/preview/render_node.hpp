#pragma once
// The preview's render tree: nodes that lay out under box constraints, paint
// with QPainter and answer hit tests with their element id.
