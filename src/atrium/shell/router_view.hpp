#pragma once
// Shows the router's current page. A page is built the first time its location
// is shown and kept while a navigation stack still holds it, so going back, or
// switching back to a branch, finds it as it was left.
//
// Screens are looked up by route name; a route whose screen is not built yet
// shows a plain placeholder with the route's name.

#include "atrium/shell/router.hpp"

#include "sprig/stream.hpp"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QStackedLayout;

namespace atrium {

// The splash screen: the loading mark alone, centred.
QWidget* splashPage(QWidget* parent);
// The same, with a line under the mark while `unreachable` says the server
// cannot be reached (a saved sign-in waits for it).
QWidget* splashPage(QWidget* parent, sprig::Stream<bool> unreachable);
inline constexpr char kServerUnreachable[] = "The server cannot be reached. Retrying…";

class RouterView : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(const RouteMatch& route, QWidget* parent)>;

    explicit RouterView(std::shared_ptr<AppRouter> router, QWidget* parent = nullptr);
    ~RouterView() override;

    // The screen of the routes named `routeName` from now on.
    void setScreen(std::string_view routeName, Builder builder);

    // The page shown now (null before the router started).
    QWidget* currentPage() const;

private:
    void show(const RouteMatch& route);
    QWidget* build(const RouteMatch& route);

    std::shared_ptr<AppRouter> router_;
    QStackedLayout* stack_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::map<std::string, QWidget*> pages_;  // by location
    sprig::Subscription sub_;
};

// The placeholder of a screen still to come: the route's name, centred.
QWidget* placeholderScreen(const RouteMatch& route, QWidget* parent);

}  // namespace atrium
