#pragma once
// Typed change feeds for the UI thread: a Stream<T> is a recipe that starts
// anew for every subscriber (cold); a Subject<T> is a live source that hands
// each value to the subscribers it has at that moment (hot). A subscription
// ends when its handle is destroyed. Not thread-safe by design: everything
// here runs on the one UI thread.

#include "sprig/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace sprig {

template <typename T>
struct Observer {
    std::function<void(const T&)> next;
    std::function<void(const Failure&)> error;

    void onNext(const T& value) const {
        if (next) next(value);
    }
    void onError(const Failure& failure) const {
        if (error) error(failure);
    }
};

// Ends its subscription when destroyed or reset. Move-only.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        // Cleared before the call, so a cancel that re-enters finds nothing to do.
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <typename T>
class Stream;

namespace detail {
template <typename S>
struct StreamValue;
template <typename U>
struct StreamValue<Stream<U>> {
    using type = U;
};
}  // namespace detail

template <typename T>
class Stream {
public:
    using value_type = T;
    // Starts the feed for one observer; the returned handle stops it.
    using Source = std::function<Subscription(Observer<T>)>;

    Stream() = default;  // never emits
    explicit Stream(Source source) : source_(std::move(source)) {}

    Subscription subscribe(Observer<T> observer) const {
        if (!source_) return Subscription{};
        return source_(std::move(observer));
    }
    Subscription subscribe(std::function<void(const T&)> next,
                           std::function<void(const Failure&)> error = {}) const {
        return subscribe(Observer<T>{std::move(next), std::move(error)});
    }

    // Emits `value` to each subscriber as it subscribes.
    static Stream just(T value) {
        return Stream([value = std::move(value)](Observer<T> o) {
            o.onNext(value);
            return Subscription{};
        });
    }

    template <typename F>
    auto map(F fn) const -> Stream<std::decay_t<std::invoke_result_t<F&, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Stream<U>([src = *this, fn = std::move(fn)](Observer<U> o) mutable {
            return src.subscribe([o, fn](const T& v) mutable { o.onNext(fn(v)); }, o.error);
        });
    }

    // Drops a value equal to the one emitted just before it.
    Stream distinct() const {
        return Stream([src = *this](Observer<T> o) {
            auto last = std::make_shared<std::optional<T>>();
            return src.subscribe(
                [o, last](const T& v) {
                    if (*last && **last == v) return;
                    *last = v;
                    o.onNext(v);
                },
                o.error);
        });
    }

    // Follows the stream that `fn` makes of the latest value, ending the previous one.
    template <typename F>
    auto switchMap(F fn) const {
        using Inner = std::decay_t<std::invoke_result_t<F&, const T&>>;
        using U = typename detail::StreamValue<Inner>::type;
        return Stream<U>([src = *this, fn = std::move(fn)](Observer<U> o) mutable {
            struct State {
                Subscription inner;
                bool ended = false;
            };
            auto state = std::make_shared<State>();
            auto outer = std::make_shared<Subscription>(src.subscribe(
                [o, fn, state](const T& v) mutable {
                    if (state->ended) return;
                    state->inner.reset();
                    Inner next = fn(v);
                    Subscription sub = next.subscribe(o);
                    if (!state->ended) state->inner = std::move(sub);
                },
                o.error));
            return Subscription([state, outer] {
                state->ended = true;
                outer->reset();
                state->inner.reset();
            });
        });
    }

private:
    Source source_;
};

// Emits a tuple of the latest value of each stream once every stream has emitted,
// and again whenever any of them emits.
template <typename... Ts>
Stream<std::tuple<Ts...>> combineLatest(Stream<Ts>... streams) {
    static_assert(sizeof...(Ts) >= 1);
    using Out = std::tuple<Ts...>;
    return Stream<Out>([streams = std::make_tuple(std::move(streams)...)](Observer<Out> o) {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
            std::vector<Subscription> subs;
            bool ended = false;
        };
        auto state = std::make_shared<State>();
        auto emitIfReady = [o, state] {
            if (state->ended) return;
            const bool ready = std::apply([](const auto&... v) { return (v.has_value() && ...); }, state->latest);
            if (ready) o.onNext(std::apply([](const auto&... v) { return Out{*v...}; }, state->latest));
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (state->subs.push_back(std::get<I>(streams).subscribe(
                 [state, emitIfReady](const auto& v) {
                     std::get<I>(state->latest) = v;
                     emitIfReady();
                 },
                 o.error)),
             ...);
        }(std::index_sequence_for<Ts...>{});
        return Subscription([state] {
            state->ended = true;
            auto subs = std::move(state->subs);
            subs.clear();
        });
    });
}

// A live source: each value goes to the subscribers present when it is added.
template <typename T>
class Subject {
public:
    Subject() : listeners_(std::make_shared<Listeners>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void add(const T& value) const {
        for (const auto& entry : snapshot())
            if (entry->alive) entry->observer.onNext(value);
    }
    void addError(const Failure& failure) const {
        for (const auto& entry : snapshot())
            if (entry->alive) entry->observer.onError(failure);
    }
    std::size_t subscriberCount() const { return listeners_->size(); }

    Stream<T> stream() const {
        std::weak_ptr<Listeners> weak = listeners_;
        return Stream<T>([weak](Observer<T> o) {
            auto listeners = weak.lock();
            if (!listeners) return Subscription{};
            auto entry = std::make_shared<Entry>(Entry{std::move(o), true});
            listeners->push_back(entry);
            return Subscription([weak, entry] {
                entry->alive = false;
                if (auto l = weak.lock()) std::erase(*l, entry);
            });
        });
    }

private:
    struct Entry {
        Observer<T> observer;
        bool alive;
    };
    using Listeners = std::vector<std::shared_ptr<Entry>>;

    // Subscribers added or ended during an emission do not disturb it.
    Listeners snapshot() const { return *listeners_; }

    std::shared_ptr<Listeners> listeners_;
};

}  // namespace sprig
