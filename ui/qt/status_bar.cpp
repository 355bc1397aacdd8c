/*
 * Makes the three panes as plain-text child labels, the second showing the hint and the third
 * framed sunken, then places them by hand on every resize: the first two at fixed widths, the
 * third over the rest.
 */
#include "ui/qt/status_bar.h"

#include <QFontMetrics>
#include <algorithm>

#include "ui/qt/display_text.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace appdu::qt {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  for (auto& pane : panes_) {
    pane = new QLabel(this);
    pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pane->setTextFormat(Qt::PlainText);
    pane->setMargin(0);
  }
  panes_[1]->setText(Utf8String(kHintPaneUtf8));
  panes_[2]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panes_[2]->setLineWidth(1);
  panes_[2]->setIndent(2);
}

// A font 13 pixels high gives 17, which is raised to 20.
int StatusBar::PreferredHeight() const { return std::max(20, fontMetrics().height() + 4); }

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = height();
  panes_[0]->setGeometry(0, 0, kFirstPaneWidth, h);
  panes_[1]->setGeometry(kFirstPaneWidth, 0, kSecondPaneWidth, h);
  const int restLeft = kFirstPaneWidth + kSecondPaneWidth;
  // The framed pane is inset one pixel inside the bar, and its width stops at 0 when the bar is
  // narrower than the two fixed panes.
  panes_[2]->setGeometry(restLeft, 1, std::max(0, width() - restLeft - 1), h - 2);
}

}  // namespace appdu::qt
