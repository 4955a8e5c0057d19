#pragma once
// The content field (a text input), the date-time field (the design
// system's date and time buttons) and the duration field (a whole number and
// its unit), each on a bindable unit.

#include "atrium/fields/numeric_inputs.hpp"
#include "atrium/fields/unit_field.hpp"

#include "lumen/components/select.hpp"

namespace lumen {
class LumenDateTime;
}

namespace atrium {

struct ContentFieldOptions {
    bool enabled = true;
    std::optional<QString> hint = std::nullopt;
    std::optional<int> maxLines = std::nullopt;  // none: grows with the text
    bool nullable = false;
};

// The text input of the content field. Reports the text live, commits on
// Enter (which breaks no line) and on focus loss when there is something to
// commit; follows the value while it does not have the focus.
class ContentInput : public QWidget {
    Q_OBJECT
public:
    ContentInput(QString text, std::optional<int> maxLines, OnChanged<QString> onChanged, QWidget* parent = nullptr);
    ~ContentInput() override;

    lumen::LumenTextField* field() const { return field_; }
    QString text() const;
    void setValue(const QString& value);
    void setSubject(const QString& subject);
    void setEnabledFlag(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(bool done);

    lumen::TextController* text_;
    lumen::LumenTextField* field_;
    OnChanged<QString> onChanged_;
    QString value_;
    QString subject_;
    bool dirty_ = false;
};

class ContentField : public UnitField {
    Q_OBJECT
public:
    ContentField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                 bool allowVariable, ContentFieldOptions options = {}, QWidget* parent = nullptr);
    ContentInput* input() const { return qobject_cast<ContentInput*>(editor()); }

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
    void subjectChanged(QWidget* editor, const QString& subject) override;

private:
    QString literal() const;
    std::optional<int> maxLines_;
};

class DateTimeField : public UnitField {
    Q_OBJECT
public:
    DateTimeField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                  bool allowVariable, FieldOptions options = {}, QWidget* parent = nullptr);
    lumen::LumenDateTime* control() const;

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
};

// The labels of the duration units in the unit select.
QString durationUnitLabel(keystone::DurationUnit unit);

class DurationField : public UnitField {
    Q_OBJECT
public:
    DurationField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                  bool allowVariable, FieldOptions options = {}, QWidget* parent = nullptr);
    IntegerInput* input() const;
    lumen::LumenSelect<keystone::DurationUnit>* unitSelect() const;

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
    void subjectChanged(QWidget* editor, const QString& subject) override;

private:
    keystone::DurationData literal() const;
    QPointer<IntegerInput> input_;
    QPointer<lumen::SelectControl> select_;
};

// sprig's date-time as the wall-clock reading Qt shows, and back (keeping
// the original's UTC flag).
QDateTime toQDateTime(const sprig::DateTime& value);
sprig::DateTime fromQDateTime(const QDateTime& value, bool isUtc);

}  // namespace atrium
