ardour {
	["type"]    = "dsp",
	name        = "Vantrel Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Vantrel tests",
	description = [[Replaces the track's audio with noise counted from the start of rolling, after half a second of silence, different on each channel. Silent while stopped.]]
}

-- The silence lets a plug-in that starts with the transport hear nothing but silence until the
-- signal comes, wherever the host starts rolling before its export range.
local leadIn = 24000
local rolled = 0

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local function noise (n, channel)
	local x = (n * 2654435761 + channel * 40503 + 0x9E3779B9) & 0xffffffff
	x = ((x ~ (x >> 15)) * 0x2c1b3c6d) & 0xffffffff
	x = ((x ~ (x >> 12)) * 0x297a2d39) & 0xffffffff
	x = x ~ (x >> 15)
	return ((x & 0xffff) / 65536.0 - 0.5) * 0.6
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()

	if not rolling then
		rolled = 0
	end

	for c = 1, #outs do
		local a = outs[c]:array ()
		for i = 1, n_samples do
			local n = rolled + i - 1
			if rolling and n >= leadIn then
				a[i] = noise (n, c)
			else
				a[i] = 0
			end
		end
	end

	if rolling then
		rolled = rolled + n_samples
	end
end
