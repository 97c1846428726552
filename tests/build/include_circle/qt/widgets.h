#pragma once
// Windows of widgets.
