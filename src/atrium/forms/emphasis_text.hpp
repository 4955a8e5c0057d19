#pragma once
// A paragraph of plain-text runs, some emphasised (medium weight, primary
// text colour) among secondary text, wrapped to the width. Nothing in the
// runs is read as markup, so they may hold what other people typed.

#include <QString>
#include <QWidget>

#include <vector>

namespace atrium {

class EmphasisText : public QWidget {
public:
    struct Run {
        QString text;
        bool emphasised = false;
    };
    struct Look {
        int pixelSize = 12;
        bool centred = false;
    };
    explicit EmphasisText(std::vector<Run> runs, QWidget* parent = nullptr);
    EmphasisText(std::vector<Run> runs, Look look, QWidget* parent = nullptr);

    QString plainText() const;
    const std::vector<Run>& runs() const { return runs_; }
    void setRuns(std::vector<Run> runs);
    // The font a run is drawn in.
    QFont fontOf(const Run& run) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Run> runs_;
    Look look_;
};

}  // namespace atrium
