// The window floor: the least a Qt window pays to show what the main window shows while a song
// plays, two small fields on a tool bar, one changing every 100 ms (the clock) and one every
// sixteenth note (the position). Each field paints only its own pixels from a plain fill and a
// number, so what the process spends is Qt's and the X server's cost of a repaint and its flush,
// not the drawing. bench/cpu_bench.sh runs it beside the application on the same display.
//
//   window_floor [sixteenth in ms, default 125 (120 beats per minute)]
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <cstdlib>

namespace
{

class FloorField : public QWidget
{
  public:
    explicit FloorField(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(110, 22);
    }
    void advance()
    {
        ++value_;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, QString::number(value_));
    }

  private:
    int value_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int sixteenthMs = argc > 1 ? std::atoi(argv[1]) : 125;
    QMainWindow window;
    window.setWindowTitle("window floor");
    QToolBar* bar = window.addToolBar("fields");
    auto* clock = new FloorField(bar);
    auto* position = new FloorField(bar);
    bar->addWidget(position);
    bar->addWidget(clock);
    // Away from the application's tool bar, which the benchmark clicks.
    window.setGeometry(900, 800, 300, 120);
    window.show();
    QTimer clockTimer;
    QTimer positionTimer;
    QObject::connect(&clockTimer, &QTimer::timeout, clock, &FloorField::advance);
    QObject::connect(&positionTimer, &QTimer::timeout, position, &FloorField::advance);
    clockTimer.start(100);
    if (sixteenthMs > 0)
        positionTimer.start(sixteenthMs);
    return QApplication::exec();
}
