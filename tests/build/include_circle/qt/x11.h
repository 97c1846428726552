#pragma once
// Included by both units of the circle, and on no circle itself.
