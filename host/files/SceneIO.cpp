// Out-of-line anchors of the scene-file stream interfaces.
#include "SceneIO.h"

ISave::~ISave() = default;
ILoad::~ILoad() = default;
