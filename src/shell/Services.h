#pragma once
// Every shared service of the shell in one include, for windows that use many of them. New code includes
// the header of the subject it needs.
#include "shell/Help.h"
#include "shell/MainFace.h"
#include "shell/Placement.h"
#include "shell/ProgressWindow.h"
#include "shell/SharedDialogs.h"
