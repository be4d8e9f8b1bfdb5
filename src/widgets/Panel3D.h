#pragma once
// The 3-D panel: a sunken or raised frame with a caption, optionally flooded as a progress bar.
#include <QFrame>
#include <QString>
#include <QStringList>

namespace qb {

class Panel3D : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Inset, Raised, None };
    explicit Panel3D(QWidget* parent = nullptr, Bevel bevel = Bevel::Inset);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setAlignment(Qt::Alignment a);

    // A panel that shows a path: a path too long for the panel is shown elided in the middle, with the whole
    // path as the panel's tooltip, and the path never widens the window.
    void setShowsPath(bool on);
    bool showsPath() const { return path_; }
    // The caption as the panel draws it (a path elided to the panel's width).
    QString shownCaption() const;
    // A panel that wraps: its caption is drawn in as many lines as it takes, broken between words, and a part
    // longer than a line (a path, a long name) broken where it must be. A CR LF, a lone CR or an LF is a line
    // break in any panel.
    void setWordWrap(bool on);
    // The lines the panel draws its caption in.
    QStringList shownLines() const;
    bool hasHeightForWidth() const override { return wrap_; }
    // The height the panel needs for its lines at width.
    int heightForWidth(int width) const override;

    // Flood (progress) mode: the panel fills from the left to percent and shows "N%".
    void setFloodMode(bool on);
    int floodPercent() const { return percent_; }
    void setFloodPercent(int percent); // kept within 0..100

    // Odometer text: the number with one blank before and one after it.
    static QString OdometerText(long long n) { return " " + QString::number(n) + " "; }

    QSize sizeHint() const override;
    // A label panel (no bevel) is never squeezed below its caption, nor any panel below its line of text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The drawing area of the caption: the frame's inside less two pixels at each side.
    QRect CaptionRect() const;
    // The caption's lines within a drawing area width pixels wide.
    QStringList LinesWithin(int width) const;
    void UpdatePathTip();

    Bevel bevel_;
    bool path_ = false;
    bool wrap_ = false;
    QString caption_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool flood_ = false;
    int percent_ = 0;
};

} // namespace qb
