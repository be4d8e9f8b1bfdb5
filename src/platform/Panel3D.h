#pragma once
// The 3-D panel: a sunken or raised frame with a caption, optionally flooded as a progress bar.
#include <QFrame>
#include <QString>

namespace qb {

class Panel3D : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Inset, Raised, None };
    explicit Panel3D(QWidget* parent = nullptr, Bevel bevel = Bevel::Inset);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setAlignment(Qt::Alignment a);

    // Flood (progress) mode: the panel fills from the left to percent and shows "N%".
    void setFloodMode(bool on);
    int floodPercent() const { return percent_; }
    void setFloodPercent(int percent); // kept within 0..100

    // Odometer text: the number with one blank before and one after it.
    static QString OdometerText(long long n) { return " " + QString::number(n) + " "; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QString caption_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool flood_ = false;
    int percent_ = 0;
};

} // namespace qb
