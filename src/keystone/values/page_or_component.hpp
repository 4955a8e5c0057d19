#pragma once
// Either owner of state variables and parameters: a page or a component. The
// editors read and change variables through it without asking which it is.

#include "keystone/elements/component.hpp"
#include "keystone/elements/page.hpp"

#include <string>
#include <variant>
#include <vector>

namespace keystone {

struct PageOrComponent : std::variant<Page, Component> {
    using std::variant<Page, Component>::variant;

    const Page* page() const { return std::get_if<Page>(this); }
    const Component* component() const { return std::get_if<Component>(this); }

    const std::string& id() const {
        return std::visit([](const auto& owner) -> const std::string& { return owner.id; }, base());
    }
    // The state variables, in stored order.
    const std::vector<StateVariable>& variables() const {
        return std::visit([](const auto& owner) -> const std::vector<StateVariable>& { return owner.properties.variables; },
                          base());
    }
    // The parameters, in stored order.
    const std::vector<Variable>& parameters() const {
        return std::visit([](const auto& owner) -> const std::vector<Variable>& { return owner.properties.parameters; },
                          base());
    }

    bool operator==(const PageOrComponent& o) const { return base() == o.base(); }

private:
    const std::variant<Page, Component>& base() const { return *this; }
};

}  // namespace keystone
