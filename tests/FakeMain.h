#pragma once
// A stand-in for the main window as the shared services see it: an enabled state and its panels.
#include "run/Services.h"

#include <QWidget>
#include <map>
#include <vector>

namespace qbtest {

class FakeMain : public qb::MainFace {
public:
    explicit FakeMain(qint64 paneLeftTwips = 0, qint64 stripHeightTwips = 0)
        : paneLeft_(paneLeftTwips), strip_(stripHeightTwips) {}
    QWidget* Widget() override { return &widget; }
    QString PanelText(Panel p) const override {
        auto it = panels.find(p);
        return it == panels.end() ? QString() : it->second;
    }
    void SetPanelText(Panel p, const QString& text) override { panels[p] = text; }
    qint64 PaneLeftTwips() const override { return paneLeft_; }
    qint64 ToolBarStripHeightTwips() const override { return strip_; }
    void ShowError(const QString& text) override { errors.push_back(text); }

    QWidget widget;
    std::map<Panel, QString> panels;
    std::vector<QString> errors;

private:
    qint64 paneLeft_;
    qint64 strip_;
};

} // namespace qbtest
