#include "atrium/projects/create_project_form.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/create_project_view_model.hpp"

#include "keystone/project/project_name.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"

#include <QPointer>
#include <QVBoxLayout>

namespace atrium {

CreateProjectForm::CreateProjectForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), vm_(container.read(createProjectViewModelProvider)) {
    setObjectName(QStringLiteral("createProjectForm"));
    QPointer<CreateProjectForm> self(this);
    auto* name = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->text_ = text;
        },
        text_,
        {.decoration = {.hint = QStringLiteral("My Project")},
         .onSubmitted =
             [self](const QString& text) {
                 if (self) self->submit(text);
             },
         .validator = [](const QString& text) -> std::optional<QString> {
             const auto failure = keystone::ProjectName(text.toStdString()).failure();
             return failure ? std::optional(QString::fromStdString(*failure)) : std::nullopt;
         }});
    field_ = name->findChild<lumen::LumenTextField*>();
    form_ = new AtriumForm({.submitLabel = QStringLiteral("Create"),
                            .onSubmit =
                                [self] {
                                    if (self) self->submit(self->text_);
                                }},
                           {new AtriumModule(QStringLiteral("Project"), {name})}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);

    sub_ = vm_->changes().subscribe([self](const CreateProjectViewModel::State& state) {
        if (!self) return;
        self->form_->setLoading(state.isLoading());
        self->field_->setEnabled(!state.isLoading());
        self->field_->setAutovalidate(state.hasError());
        if (state.status == CreateProjectViewModel::State::Status::data && state.value)
            closeDialog(self);
    });
}

void CreateProjectForm::submit(const QString& text) {
    if (vm_->state().isLoading()) return;  // one creation at a time
    auto creating = vm_->createProject(keystone::ProjectName(text.toStdString()));
}

}  // namespace atrium
