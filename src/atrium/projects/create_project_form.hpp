#pragma once
// The form that creates a project, in the right-hand sheet: one name field.
// Enter and "Create" submit alike, and a submit while a creation runs is
// ignored. The field checks the name on every change once a submit failed;
// the sheet closes when the project has been made (the view model then opens
// it).

#include "atrium/providers/provider_container.hpp"

#include "sprig/stream.hpp"

#include <QWidget>

#include <memory>

namespace lumen {
class LumenTextField;
}

namespace atrium {

class AtriumForm;
class CreateProjectViewModel;

class CreateProjectForm : public QWidget {
public:
    explicit CreateProjectForm(ProviderContainer& container, QWidget* parent = nullptr);

    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const { return field_; }

private:
    void submit(const QString& text);

    std::shared_ptr<CreateProjectViewModel> vm_;
    QString text_;
    AtriumForm* form_;
    lumen::LumenTextField* field_;
    sprig::Subscription sub_;
};

}  // namespace atrium
