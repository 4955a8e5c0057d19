#pragma once
// Hands out view models and shared state by key. A provider (or a family of
// them, keyed by project, layout or item id) is a recipe; the container makes
// one instance per key and gives every reader the same one while any reader
// still holds it. When the last holder lets go the instance is destroyed, and
// the next read makes a fresh one. Providers marked `keepForRun` stay from
// their first read until the container goes, unless they end first.
//
// The container outlives everything it handed out (the composition root owns
// it for the run). Runs on the UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace atrium {

class ProviderContainer;

// The key of a provider that is not a family.
struct NoKey {
    bool operator<(const NoKey&) const { return false; }
    bool operator==(const NoKey&) const { return true; }
};

enum class Lifetime { releaseWhenUnused, keepForRun };

template <typename T, typename Key = NoKey>
struct Provider {
    using Value = T;
    using KeyType = Key;
    using Create = std::function<std::shared_ptr<T>(ProviderContainer&, const Key&)>;

    std::string name;  // for diagnostics
    Lifetime lifetime = Lifetime::releaseWhenUnused;
    Create create;
    // Whether an instance has ended (for example it belonged to an account that
    // is no longer signed in): the next read makes a fresh one instead.
    std::function<bool(const T&)> ended = {};
};

// A family is a provider with a key other than NoKey.
template <typename T, typename Key>
using Family = Provider<T, Key>;

class ProviderContainer {
public:
    ProviderContainer() = default;
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The container while it lives, for callbacks that can outlive it (a
    // server's answer that arrives after the run ended): empty from the moment
    // the container starts to go, before any instance lets go.
    std::weak_ptr<ProviderContainer> whileAlive() const { return alive_; }

    // The instance of `provider` for `key`: the one held somewhere, else a new one.
    template <typename T, typename Key>
    std::shared_ptr<T> read(const Provider<T, Key>& provider, const Key& key = Key{}) {
        Slots<T, Key>& family = slotsOf(provider);
        std::shared_ptr<T> gone;  // let go only once the fresh instance is in place
        auto it = family.entries.find(key);
        if (it != family.entries.end()) {
            auto alive = it->second.instance.lock();
            if (alive && !(provider.ended && provider.ended(*alive))) return alive;
            gone = std::move(alive);
            family.entries.erase(it);  // lets go of a kept instance that ended
        }
        if (family.creating.contains(key))
            throw std::logic_error("Provider " + provider.name + " reads itself while it is being created");
        family.creating[key] = true;
        std::shared_ptr<T> made;
        try {
            made = family.override ? family.override(*this, key) : provider.create(*this, key);
        } catch (...) {
            family.creating.erase(key);
            throw;
        }
        family.creating.erase(key);
        if (!made) throw std::logic_error("Provider " + provider.name + " made nothing");
        Entry<T>& entry = family.entries[key];
        entry.instance = made;
        if (provider.lifetime == Lifetime::keepForRun) entry.kept = made;
        return made;
    }

    // The instance for `key` when one is alive, without making one.
    template <typename T, typename Key>
    std::shared_ptr<T> peek(const Provider<T, Key>& provider, const Key& key = Key{}) {
        Slots<T, Key>& family = slotsOf(provider);
        auto it = family.entries.find(key);
        auto alive = it == family.entries.end() ? nullptr : it->second.instance.lock();
        return alive && !(provider.ended && provider.ended(*alive)) ? alive : nullptr;
    }

    // Forgets the instance for `key` (kept or not): the next read makes a fresh
    // one, which runs its own start again. Holders keep the old one.
    template <typename T, typename Key>
    void invalidate(const Provider<T, Key>& provider, const Key& key = Key{}) {
        Slots<T, Key>& family = slotsOf(provider);
        auto it = family.entries.find(key);
        if (it == family.entries.end()) return;
        std::shared_ptr<T> gone = std::move(it->second.kept);  // let go after the entry is out
        family.entries.erase(it);
    }

    // Makes `provider` build its instances with `create` from now on (tests, and
    // the composition root handing in what it built itself).
    template <typename T, typename Key>
    void override(const Provider<T, Key>& provider, typename Provider<T, Key>::Create create) {
        slotsOf(provider).override = std::move(create);
    }
    // Every read of `provider` gives `instance`, kept for the run.
    template <typename T>
    void provide(const Provider<T, NoKey>& provider, std::shared_ptr<T> instance) {
        Slots<T, NoKey>& family = slotsOf(provider);
        family.override = [instance](ProviderContainer&, const NoKey&) { return instance; };
        Entry<T>& entry = family.entries[NoKey{}];
        entry.instance = instance;
        entry.kept = instance;
    }

private:
    template <typename T>
    struct Entry {
        std::weak_ptr<T> instance;
        std::shared_ptr<T> kept;  // set for providers kept for the run
    };
    struct SlotsBase {
        virtual ~SlotsBase() = default;
        virtual void clear() = 0;
    };
    template <typename T, typename Key>
    struct Slots final : SlotsBase {
        std::map<Key, Entry<T>> entries;
        std::map<Key, bool> creating;
        typename Provider<T, Key>::Create override;
        void clear() override {
            // Instances may read other providers while they go: move them out first.
            auto gone = std::move(entries);
            entries.clear();
            gone.clear();
        }
    };

    template <typename T, typename Key>
    Slots<T, Key>& slotsOf(const Provider<T, Key>& provider) {
        auto& entry = families_[&provider];
        if (!entry) entry = std::make_unique<Slots<T, Key>>();
        return static_cast<Slots<T, Key>&>(*entry);
    }

    std::map<const void*, std::unique_ptr<SlotsBase>> families_;
    // Owns nothing: only its weak copies tell whether the container is there.
    std::shared_ptr<ProviderContainer> alive_{this, [](ProviderContainer*) {}};
};

}  // namespace atrium
