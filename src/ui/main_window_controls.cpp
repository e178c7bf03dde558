// The main window's controls, in the order they are created, with their look.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/activity_list.h"
#include "ui/dock_layout.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/panel.h"

namespace quillbox::ui {

namespace {

void SetBase(QWidget* widget, const QColor& colour) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Base, colour);
  widget->setPalette(colours);
}

QLineEdit* MakeEdit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  return edit;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

TPanel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* panel = new TPanel(name, InnerBevel::Lowered, parent);
  panel->SetText(text);
  panel->SetTextFont(FontA());
  return panel;
}

}  // namespace

void TForm1::CreateControls() {
  auto* window = new DockLayout(this);

  Panel1 = new TPanel(QStringLiteral("Panel1"), InnerBevel::Lowered, this);
  Panel1->SetText(QStringLiteral(
      "共有先端末のブラウザに共有アドレスを入力または、ＱＲコードを読み取り < QBX：Quillbox "
      ">に接続"));
  Panel1->SetTextFont(FontStatusLine());
  window->AddWidget(Panel1, Dock::Bottom, 23);

  Panel2 = new TPanel(QStringLiteral("Panel2"), InnerBevel::None, this);
  window->AddWidget(Panel2, Dock::Top, 26);
  Panel5 = MakeLabel(QStringLiteral("Panel5"), QStringLiteral("共有アドレス"), &Panel2->Body());
  Panel2->Children().AddWidget(Panel5, Dock::Left, 111);
  Edit2 = MakeEdit(QStringLiteral("Edit2"), &Panel2->Body());
  Edit2->setReadOnly(true);
  Edit2->setAlignment(Qt::AlignCenter);
  Edit2->setFont(FontB());
  SetBase(Edit2, kSkyBlue);
  Panel2->Children().AddWidget(Edit2, Dock::Fill);
  Panel3 = new TPanel(QStringLiteral("Panel3"), InnerBevel::Lowered, &Panel2->Body());
  Panel3->SetText(QStringLiteral("実行中"));  // replaced during creation, never shown
  Panel3->SetTextFont(FontC());
  Panel2->Children().AddWidget(Panel3, Dock::Right, 81);

  Panel4 = new TPanel(QStringLiteral("Panel4"), InnerBevel::None, this);
  window->AddWidget(Panel4, Dock::Top, 56);
  Panel9 = new TPanel(QStringLiteral("Panel9"), InnerBevel::Lowered, &Panel4->Body());
  Panel4->Children().AddWidget(Panel9, Dock::Top, 27);
  Edit1 = MakeEdit(QStringLiteral("Edit1"), &Panel9->Body());
  SetBase(Edit1, kSilver);
  Panel9->Children().AddWidget(Edit1, Dock::Fill);
  Button3 = MakeButton(QStringLiteral("Button3"), QStringLiteral("送信フォルダ"), &Panel9->Body());
  Button3->setFocusPolicy(Qt::ClickFocus);
  Panel9->Children().AddWidget(Button3, Dock::Right, 78);
  Panel11 = MakeLabel(QStringLiteral("Panel11"), QStringLiteral("QBX→端末"), &Panel9->Body());
  Panel9->Children().AddWidget(Panel11, Dock::Left, 110);

  Panel10 = new TPanel(QStringLiteral("Panel10"), InnerBevel::Lowered, &Panel4->Body());
  Panel4->Children().AddWidget(Panel10, Dock::Fill);
  Edit3 = MakeEdit(QStringLiteral("Edit3"), &Panel10->Body());
  SetBase(Edit3, kSilver);
  Panel10->Children().AddWidget(Edit3, Dock::Fill);
  Button4 = MakeButton(QStringLiteral("Button4"), QStringLiteral("受信フォルダ"), &Panel10->Body());
  Button4->setFocusPolicy(Qt::ClickFocus);
  Panel10->Children().AddWidget(Button4, Dock::Right, 78);
  Panel12 = MakeLabel(QStringLiteral("Panel12"), QStringLiteral("QBX←端末"), &Panel10->Body());
  Panel10->Children().AddWidget(Panel12, Dock::Left, 110);

  ListBox1 = new TListBox(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  SetBase(ListBox1, kSilver);
  window->AddWidget(ListBox1, Dock::Fill);

  Panel7 = new TPanel(QStringLiteral("Panel7"), InnerBevel::None, this);
  Panel7->SetBevelColour(kSkyBlue);
  window->AddWidget(Panel7, Dock::Left, 112);
  Image1 = new QLabel(&Panel7->Body());
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
  Image1->setAlignment(Qt::AlignCenter);
  Panel7->Children().AddWidget(Image1, Dock::Fill);
  Panel8 = new TPanel(QStringLiteral("Panel8"), InnerBevel::Lowered, &Panel7->Body());
  Panel8->SetText(QStringLiteral("共有アドレスQR"));
  Panel8->SetBevelColour(kSkyBlue);
  Panel7->Children().AddWidget(Panel8, Dock::Bottom, 23);

  Panel6 = new TPanel(QStringLiteral("Panel6"), InnerBevel::None, this);
  Panel6->SetBevelColour(kSkyBlue);
  window->AddWidget(Panel6, Dock::Right, 82);
  Button2 = MakeButton(QStringLiteral("Button2"), QStringLiteral("終了"), &Panel6->Body());
  Panel6->Children().AddWidget(Button2, Dock::Fill);
  Button1 = MakeButton(QStringLiteral("Button1"), QStringLiteral("リスト初期化"), &Panel6->Body());
  Panel6->Children().AddWidget(Button1, Dock::Top, 27);

  for (QPushButton* button : {Button1, Button2, Button3, Button4}) button->setAutoDefault(false);
  ListBox1->setFocusPolicy(Qt::StrongFocus);
  Button2->setFocusPolicy(Qt::StrongFocus);
  Button1->setFocusPolicy(Qt::StrongFocus);
  setTabOrder(ListBox1, Button2);
  setTabOrder(Button2, Button1);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { logic_.FoldersEdited(); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { logic_.FoldersEdited(); });
}

}  // namespace quillbox::ui
