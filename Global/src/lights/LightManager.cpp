#include "Global/src/lights/LightManager.h"

#include <cmath>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"

tLightManager* pLightManager = nullptr;

tLightManager::tLightManager()
{
    pLightManager = this;
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 0, ED_RENDERER, 1);
    m_pUpdateTask = pTaskManager->CreateTask(Update, "Light Manager Update", 13, -1);
    m_pDrawTask = pTaskManager->CreateTask(Draw, "Light Manager Draw", 13, -1);
}

void tLightManager::DumpInventory()
{
    theInventory.FlushInventory("lightmaps");
}

void tLightManager::LoadAmbientLightMap(unsigned int) {}

void tLightManager::Update(tTask*, float, float) {}
void tLightManager::Draw(tTask*, float, float) {}

int tLightManager::EventHandler(tEvent*)
{
    return 0;
}

void tLightManager::Localize(bVector3& out, bVector3& point, bMatrix4x4& m, bVector3* offset)
{
    const float x = point.x - m.m41;
    const float y = point.y - m.m42;
    const float z = point.z - m.m43;
    out = bVector3(x * m.m11 + y * m.m12 + z * m.m13, x * m.m21 + y * m.m22 + z * m.m23,
                   x * m.m31 + y * m.m32 + z * m.m33);
    if (offset != nullptr)
        out = out - *offset;
}

void tLightManager::vScaleTo(bVector3& v, float length)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (n == 0.0f) {
        v = bVector3(0.0f, 0.0f, 1.0f);
        return;
    }
    const float k = length / n;
    v = bVector3(v.x * k, v.y * k, v.z * k);
}
