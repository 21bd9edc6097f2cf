// The controls of the main window's home and diagnostics panels, by their names. Each panel is
// built by its own function into the panel area; later handlers reach the controls through these
// members. The create, restore, disk copy and mount panels live with their tasks' windows.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace sectorama::ui {

class BannerLabel;

inline constexpr QSize kPanelSize(492, 343);

struct HomePanel {
    QGroupBox* frameSelect;
    QFrame* Picture3;          // white ground of the task list
    QListWidget* dispatchlst;  // the task list, icon mode
    BannerLabel* banner;
    QLabel* Image2;  // S.M.A.R.T. compliance logo
};

struct DiagPanel {
    QGroupBox* FrameDiag;
    QGroupBox* Frame20;
    QComboBox* phsmart;
    QPushButton* Command31;
    QGroupBox* Frame14;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QGroupBox* Frame6;
    QCheckBox* Check1;
    QComboBox* Combo4;
    QTabWidget* SSTab1;
    QGroupBox* Frame21;
    QLineEdit* Text10;  // manufacturer
    QLineEdit* Text12;  // serial number
    QLineEdit* Text11;  // firmware
    QLabel* Lblsmartsize;
    QLineEdit* Text13;  // geometry: cylinders, heads, sectors per track
    QLineEdit* Text14;
    QLineEdit* Text15;
    QLineEdit* txtsmarttot;
    QLabel* lblRAW;  // temperature
    QGroupBox* Frame19;
    QLabel* lblok;
    QLabel* lblwarn;
    QLabel* lblbad;
    QLabel* lblmessage;
    QTreeWidget* listsmart;
    QPushButton* Command32;  // back
    QPushButton* Command33;  // next
};

HomePanel buildHomePanel(QWidget* area);
DiagPanel buildDiagPanel(QWidget* area);

}  // namespace sectorama::ui
