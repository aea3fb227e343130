#pragma once
// The menu's services live in ui/ so the features reach them without the shell.
#include "ui/menu_services.h"
