#pragma once
// The right part of the API tab for a selected group or API: a header bar
// (name, description, the method and streaming badges, and for members who
// may edit the item's menu) over a scrolling column of read-only sections.
// An API shows its URL, body and response, then its path parameters,
// variables, form or multipart parameters (by its body), headers and query
// parameters; a group its variables and headers. Each table row has a menu
// (with the edit right) whose edits and deletions are saved at once; an empty
// table offers its add button instead. Row changes are made to the record as
// stored when they run, so two made in quick succession both survive.

#include "atrium/api/api_edits.hpp"
#include "atrium/api/api_scope.hpp"

#include "keystone/structure/structure.hpp"

#include <QWidget>

#include <vector>

namespace atrium {

// Texts of a values section by where its values are sent.
struct ApiValueTexts {
    QString title;
    QString emptyTitle;
    QString emptyText;
    QString button;
    QString deleteKind;
};
ApiValueTexts apiValueTexts(ApiValueType type);

// "JSON - <type>", "Multipart", "x-www-form-urlencoded", "Text" or "None".
QString apiBodySummary(const keystone::ApiBody& body, const std::vector<keystone::Structure>& structures);

class ApiOwnerDetails : public QWidget {
    Q_OBJECT

public:
    ApiOwnerDetails(ApiScope scope, ApiOwner owner, bool canEdit, std::vector<keystone::Structure> structures,
                    QWidget* parent = nullptr);
    const ApiOwner& owner() const { return owner_; }

private:
    ApiOwner owner_;
};

// One section of values (headers, query, form or multipart parameters).
class ApiValuesDetails : public QWidget {
    Q_OBJECT

public:
    ApiValuesDetails(ApiScope scope, std::vector<keystone::Structure> structures, ApiOwner owner, ApiValueType type,
                     bool canEdit, QWidget* parent = nullptr);
};

// One section of variables (path parameters or variables).
class ApiVariablesDetails : public QWidget {
    Q_OBJECT

public:
    ApiVariablesDetails(ApiScope scope, std::vector<keystone::Structure> structures, ApiOwner owner,
                        ApiVariableType type, bool canEdit, QWidget* parent = nullptr);
};

}  // namespace atrium
