-- Start-up, first part: the application calls init (application, root agent,
-- Lua machine) once before loading and, after scripts\main.lua has run, a
-- second time. The three objects stay in globals for the other scripts.
application = nil
root = nil
machine = nil
loader = nil

function init(app, agent, lua)
  application = app
  root = agent
  machine = lua
  if not loader then
    loader = CLoader(false)
    loader:LoadFile("templates\\menu.xml")
    loader:LoadFile("templates\\game.xml")
    loader:LoadFile("templates\\meta.xml")
  end
end

-- A state built from a template of templates\menu.xml becomes the current one.
function show_state(template)
  local state = CMainMenu(loader:GetTemplate(template), machine)
  application:ChangeState(state)
  return state
end

function shutdown()
end

function on_switch_screen_mode()
end
