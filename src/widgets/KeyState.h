#pragma once
// The key-state lights: Insert, Caps Lock, Num Lock and Scroll Lock. Insert is the program's own toggle
// (pressing Insert in any of its windows flips it); the three locks are read from the keyboard's
// indicators where the display is X11, and stay off elsewhere.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qb {

enum class LockKey { Insert = 0, CapsLock = 1, NumLock = 2, ScrollLock = 3 };
inline constexpr int kLockKeyCount = 4;

// Where the lock states come from. Nothing means "not known here": the light stays off.
class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    virtual std::optional<bool> LockState(LockKey key) = 0;
};

// The keyboard indicators of the X11 display, or nothing when the program does not run on X11.
std::unique_ptr<KeyStateSource> MakeSystemKeyStateSource();

// Watches the four keys and says when one of them changes (the monitor of each light).
class KeyStateMonitor : public QObject {
    Q_OBJECT
public:
    explicit KeyStateMonitor(QObject* parent = nullptr);
    ~KeyStateMonitor() override;

    // "INS", "CAPS", "NUM", "SCRL".
    static QString Tag(LockKey key);
    bool IsOn(LockKey key) const { return on_[static_cast<int>(key)]; }

    // Replaces the system source (tests); reads it at once.
    void SetSource(std::unique_ptr<KeyStateSource> source);
    // Reads the source again and signals every key whose state changed.
    void Poll();

signals:
    void Changed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Set(LockKey key, bool on);
    std::unique_ptr<KeyStateSource> source_;
    bool on_[kLockKeyCount] = {false, false, false, false};
};

} // namespace qb
