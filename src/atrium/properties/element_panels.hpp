#pragma once
// The properties panel of each element kind that has one. Each begins with
// the size module and is built once for its element; later states of the
// element are pushed into it (ElementPanel::follow).

#include "atrium/properties/panel_kit.hpp"

namespace atrium {

// The previewed breakpoint as tabs: changes only the canvas frame.
class BreakpointPropertiesPanel : public ElementPanel {
public:
    BreakpointPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);

private:
    sprig::Subscription detailsSub_;
};

class AnimationPropertiesPanel : public ElementPanel {
public:
    AnimationPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class FormPropertiesPanel : public ElementPanel {
public:
    FormPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class DividerPropertiesPanel : public ElementPanel {
public:
    DividerPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class LoadingPropertiesPanel : public ElementPanel {
public:
    LoadingPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class TextPropertiesPanel : public ElementPanel {
public:
    TextPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class TextFieldPropertiesPanel : public ElementPanel {
public:
    TextFieldPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

class GridPropertiesPanel : public ElementPanel {
public:
    GridPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

// The previewed page follows the preview state of the canvas as well.
class PageViewPropertiesPanel : public ElementPanel {
public:
    PageViewPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);

private:
    sprig::Subscription detailsSub_;
};

// The previewed page of a page view with `slots` pages: the preview entry as
// a whole number, 0 when it is none, negative or past the last page.
std::size_t previewedPage(const keystone::UiState& uiState, const std::string& elementId, std::size_t slots);

class ContainerPropertiesPanel : public ElementPanel {
public:
    ContainerPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent = nullptr);
};

// The panel of the node's kind; null for a kind without one.
ElementPanel* makeElementPanel(PanelEnv env, const keystone::ElementTree& node, QWidget* parent = nullptr);

}  // namespace atrium
