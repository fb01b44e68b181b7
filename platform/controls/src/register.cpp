#include "common.h"

extern "C" void platform_controls_register() {
  ctl::registerButton();
  ctl::registerStatic();
  ctl::registerEdit();
  ctl::registerListBox();
  ctl::registerComboBox();
  ctl::registerScrollBar();
}
