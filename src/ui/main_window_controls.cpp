// The main window's Qt controls, built from the shared controls table in the order it gives.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "desktop/controls_table.h"
#include "ui/activity_list.h"
#include "ui/dock_layout.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/panel.h"

namespace quillbox::ui {

namespace {

using desktop::ControlId;
using desktop::ControlKind;
using desktop::ControlSpec;

// The table's texts are UTF-8 views with explicit lengths, so no terminator is needed.
QString Text(const ControlSpec& spec) {
  return QString::fromUtf8(spec.text.data(), static_cast<qsizetype>(spec.text.size()));
}

// Maps the table's dock value to the layout's; Fill and any unlisted value become Dock::Fill.
Dock ToDock(desktop::Dock dock) {
  switch (dock) {
    case desktop::Dock::Top:
      return Dock::Top;
    case desktop::Dock::Bottom:
      return Dock::Bottom;
    case desktop::Dock::Left:
      return Dock::Left;
    case desktop::Dock::Right:
      return Dock::Right;
    case desktop::Dock::Fill:
      break;
  }
  return Dock::Fill;
}

// Default and any unlisted role give a default-constructed QFont.
QFont Font(desktop::FontRole role) {
  switch (role) {
    case desktop::FontRole::A:
      return FontA();
    case desktop::FontRole::B:
      return FontB();
    case desktop::FontRole::C:
      return FontC();
    case desktop::FontRole::Default:
      break;
  }
  return QFont();
}

// Base is the palette role for the text area of edits and lists, so this colours fields and the
// log background.
void SetBase(QWidget* widget, const QColor& colour) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Base, colour);
  widget->setPalette(colours);
}

// One control of the table under parent, looking as the table says.
QWidget* MakeControl(const ControlSpec& spec, QWidget* parent) {
  const QString name =
      QString::fromUtf8(spec.name.data(), static_cast<qsizetype>(spec.name.size()));
  // Panels return from inside the switch; every other kind falls through to the shared setup
  // below.
  QWidget* control = nullptr;
  switch (spec.kind) {
    case ControlKind::Panel: {
      auto* panel = new TPanel(
          name,
          spec.innerBevel == desktop::InnerBevel::Lowered ? InnerBevel::Lowered : InnerBevel::None,
          parent);
      // A panel gets a caption only when the table gives it text; without one, it holds docked
      // children instead.
      if (!spec.text.empty()) {
        panel->SetText(Text(spec));
        // The status line keeps one face for its Japanese and its brackets.
        panel->SetTextFont(spec.id == ControlId::Panel1 ? FontStatusLine() : Font(spec.font));
      }
      // Only panels whose table entry names a bevel colour get one; the rest keep the style's
      // bevel colours.
      if (spec.bevelColour) panel->SetBevelColour(ToQColor(*spec.bevelColour));
      return panel;
    }
    case ControlKind::Edit:
    case ControlKind::ReadOnlyEdit: {
      auto* edit = new QLineEdit(parent);
      // Read-only fields are centred, and editable ones keep the default left alignment.
      edit->setReadOnly(spec.kind == ControlKind::ReadOnlyEdit);
      if (spec.kind == ControlKind::ReadOnlyEdit) edit->setAlignment(Qt::AlignCenter);
      control = edit;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(Text(spec), parent);
      // Not auto-default, so taking the focus does not turn it into a default button.
      button->setAutoDefault(false);
      control = button;
      break;
    }
    case ControlKind::ListBox:
      control = new TListBox(parent);
      break;
    case ControlKind::Picture: {
      auto* picture = new QLabel(parent);
      // The QR image is stretched to the label's size.
      picture->setScaledContents(true);
      picture->setAlignment(Qt::AlignCenter);
      control = picture;
      break;
    }
  }
  // The object name comes from the table, as it does for panels.
  control->setObjectName(name);
  // Panels never reach here, so their font is set only on their caption.
  if (spec.font != desktop::FontRole::Default) control->setFont(Font(spec.font));
  // Only controls whose entry names a background get one; the rest keep the palette's Base.
  if (spec.background) SetBase(control, ToQColor(*spec.background));
  // Fields and the folder buttons take the focus by click only: Tab moves between the list and
  // the two buttons on the right.
  if (spec.kind != ControlKind::Picture) {
    control->setFocusPolicy(spec.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
  return control;
}

}  // namespace

void TForm1::CreateControls() {
  // Indexed by ControlId. The table must list each parent panel before its children, because a
  // child looks its parent up here.
  std::array<QWidget*, desktop::kControlCount> made{};
  auto* window = new DockLayout(this);
  for (const ControlSpec& spec : desktop::kMainWindowControls) {
    QWidget* parent = this;
    DockLayout* layout = window;
    // A child of a panel goes into the panel's body, inside any inner bevel, and into that body's
    // dock layout.
    if (spec.parent != ControlId::Window) {
      // The static_cast relies on every parent id in the table naming a panel.
      auto* panel = static_cast<TPanel*>(made[static_cast<std::size_t>(spec.parent)]);
      parent = &panel->Body();
      layout = &panel->Children();
    }
    QWidget* control = MakeControl(spec, parent);
    // The order of AddWidget calls sets the placing order within each layout pass.
    layout->AddWidget(control, ToDock(spec.dock), spec.extent);
    made[static_cast<std::size_t>(spec.id)] = control;
  }
  // These casts rely on the kind the table gives each id.
  const auto get = [&](ControlId id) { return made[static_cast<std::size_t>(id)]; };
  const auto panel = [&](ControlId id) { return static_cast<TPanel*>(get(id)); };
  const auto edit = [&](ControlId id) { return static_cast<QLineEdit*>(get(id)); };
  const auto button = [&](ControlId id) { return static_cast<QPushButton*>(get(id)); };
  Panel1 = panel(ControlId::Panel1);
  Panel2 = panel(ControlId::Panel2);
  Panel5 = panel(ControlId::Panel5);
  Edit2 = edit(ControlId::Edit2);
  Panel3 = panel(ControlId::Panel3);
  Panel4 = panel(ControlId::Panel4);
  Panel9 = panel(ControlId::Panel9);
  Edit1 = edit(ControlId::Edit1);
  Button3 = button(ControlId::Button3);
  Panel11 = panel(ControlId::Panel11);
  Panel10 = panel(ControlId::Panel10);
  Edit3 = edit(ControlId::Edit3);
  Button4 = button(ControlId::Button4);
  Panel12 = panel(ControlId::Panel12);
  ListBox1 = static_cast<TListBox*>(get(ControlId::ListBox1));
  Panel7 = panel(ControlId::Panel7);
  Image1 = static_cast<QLabel*>(get(ControlId::Image1));
  Panel8 = panel(ControlId::Panel8);
  Panel6 = panel(ControlId::Panel6);
  Button2 = button(ControlId::Button2);
  Button1 = button(ControlId::Button1);

  // Tab goes from the list to Button2 to Button1; fields and folder buttons take focus by click
  // only.
  setTabOrder(ListBox1, Button2);
  setTabOrder(Button2, Button1);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  // Any change to either folder field, including text set through SetFolderText, tells the logic.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { logic_.FoldersEdited(); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { logic_.FoldersEdited(); });
}

}  // namespace quillbox::ui
