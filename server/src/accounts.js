'use strict';
// The HTTP side of the game: login, Facebook link, progress reset; and the socket handshake.
const crypto = require('crypto');
const { EC, fail } = require('./errors');
const profile = require('./profile');
const daily = require('./daily');

const VERSION = '20171214';
// The desktop social kit's tokens: this prefix and the account id.
const SANDBOX_TOKEN = 'sandbox:';

function md5Hex(text) { return crypto.createHash('md5').update(text, 'utf8').digest('hex'); }

// Lower-case hex MD5 of deviceId + "$" + platform + "$" + salt.
function signatureFor(deviceId, platform, salt) {
  return md5Hex(`${deviceId}$${platform}$${salt}`);
}

function safeEqual(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

function requireText(params, key, maxLen = 256) {
  const v = params[key];
  if (typeof v !== 'string' || v === '' || v.length > maxLen) fail(EC.BAD_REQUEST, `missing or bad "${key}"`);
  return v;
}

function platformOf(params) {
  const p = params.platform;
  if (p === undefined || p === null) return 0;
  const n = Number(p);
  if (!Number.isInteger(n)) fail(EC.BAD_REQUEST, 'bad "platform"');
  return n;
}

class Accounts {
  constructor(store, catalog, settings, live, clock = Date.now) {
    this.store = store;
    this.clock = clock;
    this.catalog = catalog;
    this.settings = settings;
    this.sandbox = settings.sandboxReceipts === undefined ? !!settings.test : !!settings.sandboxReceipts;
    // live.isOnline(uid, exceptDeviceId): whether that player has an authenticated socket from another device
    this.live = live || { isOnline: () => false };
  }

  loginReply(player, session, extra) {
    return {
      ec: EC.OK,
      tokenExpired: 0,
      session,
      uid: player.uid,
      socketUrl: this.settings.socketUrl || '',
      ...profile.view(player, this.catalog, this.clock()),
      ...extra,
    };
  }

  signatureMatches(params) {
    const deviceId = requireText(params, 'deviceId');
    const platform = platformOf(params);
    const sig = typeof params.signature === 'string' ? params.signature : '';
    return safeEqual(sig.toLowerCase(), signatureFor(deviceId, platform, this.catalog.salt));
  }

  // Whether an HTTP request (997 login, else 998/999) names a device it may speak for: a good
  // signature, or a session of that device. Never throws.
  identifies(id, params) {
    try {
      if (id === 997) return this.signatureMatches(params);
      this.sessionPlayer(params);
      return true;
    } catch {
      return false;
    }
  }

  // 997 "player/login"
  login(params) {
    const deviceId = requireText(params, 'deviceId');
    if (!this.signatureMatches(params)) fail(EC.BAD_SIGNATURE, 'signature refused');
    return this.store.tx(() => {
      let player = this.store.byDevice(deviceId);
      if (!player) player = this.store.create(deviceId, profile.fresh(this.catalog));
      const session = this.store.startSession(player);
      const reward = daily.login(player, this.catalog, this.clock());
      this.store.save(player);
      return this.loginReply(player, session, reward);
    });
  }

  // The player whose session the device presents: its own, or the one a 498 reply handed it.
  // A 403 error when the session is nobody's.
  sessionPlayer(params) {
    const deviceId = requireText(params, 'deviceId');
    const own = this.store.byDevice(deviceId);
    if (own && this.store.sessionMatches(own, params.session)) return own;
    const handed = this.store.bySession(params.session);
    if (!handed || handed.data.handedTo !== deviceId) fail(EC.SESSION, 'session expired, log in again');
    return handed;
  }

  // Makes `player` the account of this device; the device's previous player keeps its
  // progress but no longer has a device.
  moveDevice(player, deviceId) {
    if (player.deviceId === deviceId) return;
    const previous = this.store.byDevice(deviceId);
    if (previous) this.store.setDevice(previous, null);
    this.store.setDevice(player, deviceId);
  }

  // 998 "player/connectFB". force 0: the player has not chosen yet; with force 1, choice 2
  // keeps the progression the device presents and choice 1 takes the Facebook account's.
  connectFB(params) {
    return this.store.tx(() => {
      const current = this.sessionPlayer(params);
      const deviceId = params.deviceId;
      const fbId = requireText(params, 'fbId', 128);
      // The dev server cannot reach the social network: it accepts the desktop kit's sandbox
      // tokens, which name the account they were issued for, and only in sandbox mode.
      const token = requireText(params, 'accessToken', 4096);
      if (!this.sandbox || token !== `${SANDBOX_TOKEN}${fbId}`) fail(EC.BAD_REQUEST, 'access token refused');
      const name = typeof params.name === 'string' ? params.name.slice(0, 64) : '';
      const force = Number(params.force) === 1;
      const choice = Number(params.choice) === 2 ? 2 : 1;
      const other = this.store.byFb(fbId);
      let winner = current;
      if (!other) {
        this.store.setFb(current, fbId);
      } else if (other.uid !== current.uid) {
        if (!force && this.live.isOnline(other.uid, deviceId)) {
          // The device gets a session of the account, so that choosing to log in takes it over.
          // Returned, not thrown: the new session must be committed.
          const session = this.store.startSession(other);
          other.data.handedTo = deviceId;
          this.store.save(other);
          return { ec: EC.IN_USE, msg: 'account in use on another device', session };
        }
        if (!force && profile.hasProgress(current.data)) {
          fail(EC.TWO_PROGRESSIONS, 'two progressions', {
            currentPlayer: profile.summary(current.data),
            conflictPlayer: profile.summary(other.data),
          });
        }
        if (force && choice === 2) {
          this.store.setFb(other, null);
          this.store.setFb(current, fbId);
        } else {
          winner = other;
        }
      }
      this.moveDevice(winner, deviceId);
      delete winner.data.handedTo;
      if (name) winner.data.name = name;
      winner.data.avatar = `fb:${fbId}`;
      const session = this.store.startSession(winner);
      const reward = daily.login(winner, this.catalog, this.clock());
      this.store.save(winner);
      return this.loginReply(winner, session, reward);
    });
  }

  // 999 "player/reset": this device starts a new progression. A Facebook-linked progression is
  // left to its account; an unlinked one is replaced.
  reset(params) {
    return this.store.tx(() => {
      this.sessionPlayer(params);
      const deviceId = params.deviceId;
      const player = this.store.byDevice(deviceId);
      if (player && !player.fbId) {
        player.data = profile.fresh(this.catalog);
        this.store.save(player);
        this.store.startSession(player);
      } else {
        if (player) this.store.setDevice(player, null);
        this.store.create(deviceId, profile.fresh(this.catalog));
      }
      return { ec: EC.OK };
    });
  }

  // Socket "authentication": the player on success, null when refused.
  authenticate(payload) {
    if (!payload || typeof payload !== 'object') return null;
    const { deviceId, session } = payload;
    if (typeof deviceId !== 'string' || deviceId === '') return null;
    const player = this.store.byDevice(deviceId);
    if (!player || !this.store.sessionMatches(player, session)) return null;
    if (daily.authenticated(player)) this.store.save(player);
    return player;
  }
}

module.exports = { Accounts, signatureFor, VERSION };
