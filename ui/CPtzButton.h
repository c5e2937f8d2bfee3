#pragma once

#include <QPushButton>

class PtzCommandTarget;

// A push button that reports press and release separately, so that a camera keeps moving while
// the button is held: press sends (command, 0) to the owner, release (command, 1). The release
// reaches the button also outside it, since the press grabs the mouse. The second click of a
// double click is another press. Losing the focus while pressed drops the press without a stop command.
class CPtzButton final : public QPushButton
{
public:
    explicit CPtzButton(QWidget* parent = nullptr);
    ~CPtzButton() override;

    void SetCommand(int command) { m_command = command; }
    int Command() const { return m_command; }
    // Null: the button draws and pushes but sends nothing.
    void SetOwner(PtzCommandTarget* owner) { m_owner = owner; }
    void SetBorder(bool on);
    bool Pressed() const { return m_pressed; }
    bool Hovered() const { return m_hovered; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPress();

    int m_command = 0;
    PtzCommandTarget* m_owner = nullptr;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_border = true;
};
