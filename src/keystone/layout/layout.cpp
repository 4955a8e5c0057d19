#include "keystone/layout/layout.hpp"

namespace keystone {

const Component* Layout::findComponent(const std::string& id) const {
    for (const auto& c : components)
        if (c.id == id) return &c;
    return nullptr;
}

std::optional<std::vector<Variable>> Layout::pageTreeParameters(const std::string& pageId) const {
    auto findPage = [&](const std::string& id) -> const Page* {
        for (const auto& p : pages)
            if (p.id == id) return &p;
        return nullptr;
    };
    const Page* page = findPage(pageId);
    if (!page) return std::nullopt;
    // Walk up to the top-level page; a missing parent or a loop puts the page in no tree.
    std::vector<const Page*> chain{page};
    while (chain.back()->pageId) {
        const Page* parent = findPage(*chain.back()->pageId);
        if (!parent || chain.size() > pages.size()) return std::nullopt;
        chain.push_back(parent);
    }
    std::vector<Variable> params;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& v : (*it)->pathParameters()) params.push_back(std::move(v));
    return params;
}

}  // namespace keystone
