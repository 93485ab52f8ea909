-- The controls scenario: builds the window of every control from its
-- template and writes each handler call to `calls`.
calls = {}

local function record(text)
  calls[#calls + 1] = text
end

local function name(source)
  return source and source:GetId() or "nil"
end

function on_ok(window, action, source)
  record("ok:" .. action .. ":" .. name(source))
end

function on_site(window, action, source)
  record("site:" .. action .. ":" .. name(source))
end

function on_sound(window, action, source)
  record("sound:" .. action .. ":" .. tostring(ConvertToCCheckboxWidget(source):IsChecked()))
end

function on_generic(window, action, source)
  record("generic:" .. action .. ":" .. name(source))
end

function on_key(window, key, mods)
  record("key:" .. key .. ":" .. mods)
end

function open_controls(agent, machine, file)
  loader = CLoader(false)
  loader:LoadFile(file)
  local window = CLuaWindow(loader:GetTemplate("controls_window"), machine)
  agent:AddWidget(window)
  -- The handlers and the pictures come from the template.
  ConvertToCButtonWidget(window:GetWidget("ok")):SetText("OK", 2)
end

function take_calls()
  local joined = table.concat(calls, " ")
  calls = {}
  return joined
end
